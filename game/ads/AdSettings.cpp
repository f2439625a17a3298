/*
 * Turns ads.json into an AdSettings value that is usable whatever the file holds. Load reads the
 * text and Parse starts from Defaults, overwriting only the fields that pass their checks. The
 * Read helpers for single fields log a bad value and keep the default, while a bad network record
 * is dropped as a whole.
 */
#include "ads/AdSettings.h"

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace {

using Json = nlohmann::json;

constexpr size_t MAX_FILE_BYTES = 64 * 1024;
constexpr size_t MAX_ID_LENGTH = 200;
constexpr size_t MAX_RECORDS = 8;

void ReadBool(const Json& doc, const char* key, bool& out) {
    // A missing key leaves out untouched and logs nothing, so out must already hold its default.
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        engine::log::Warning(std::string("ads.json: ") + key + " is not true or false");
}

void ReadSeconds(const Json& doc, const char* key, float low, float high, float& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    // Both bounds are included: for 0 to 3600, the values 0 and 3600 pass, while 3601 or a quoted
    // "60" keeps the default.
    if (it->is_number() && it->get<double>() >= low && it->get<double>() <= high)
        out = it->get<float>();
    else
        engine::log::Warning(std::string("ads.json: ") + key + " is not a number of seconds in range");
}

// Printable text of a sensible length, or nothing.
bool ReadId(const Json& record, const char* key, std::string& out) {
    auto it = record.find(key);
    // An absent id is accepted and leaves out as it was; only a present but unfit one makes the
    // record invalid.
    if (it == record.end()) return true;
    if (!it->is_string()) return false;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > MAX_ID_LENGTH) return false;
    // Read as unsigned because, where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and fail the test against 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    out = text;
    return true;
}

bool ReadRecord(const Json& record, PlatformSettings& out) {
    if (!record.is_object()) return false;
    auto platform = record.find("platform");
    if (platform == record.end() || !platform->is_string()) return false;
    if (*platform == "Android")
        out.platform = SupportedPlatforms::Android;
    else if (*platform == "iOS")
        out.platform = SupportedPlatforms::iOS;
    else
        return false;
    auto enabled = record.find("enabled");
    if (enabled != record.end() && !enabled->is_boolean()) return false;
    out.enabled = enabled == record.end() || enabled->get<bool>();
    // A false result can leave out partly filled, so Parse uses a fresh record each time and keeps
    // it only on success.
    return ReadId(record, "appId", out.appId) && ReadId(record, "bannerId", out.bannerId) &&
           ReadId(record, "interstitialId", out.interstitialId) &&
           ReadId(record, "rewardedId", out.rewardedId);
}

}  // namespace

AdSettings AdSettings::Defaults() {
    AdSettings settings;
    settings.videoNetwork.push_back({SupportedPlatforms::Android, true, "timberfit-demo", "demo_banner",
                                     "demo_interstitial", "demo_rewarded"});
    return settings;
}

AdSettings AdSettings::Parse(const std::string& text) {
    AdSettings settings = Defaults();
    const Json doc = engine::ParseJson(text);
    if (!doc.is_object()) {
        engine::log::Warning("ads.json is not a JSON object; using the default ad settings");
        return settings;
    }
    ReadBool(doc, "enabled", settings.enabled);
    ReadBool(doc, "testMode", settings.testMode);
    ReadBool(doc, "banner", settings.bannerEnabled);
    ReadBool(doc, "debug", settings.debug);
    ReadSeconds(doc, "interstitialIntervalSeconds", 0.0f, 3600.0f, settings.interstitialIntervalSeconds);
    ReadSeconds(doc, "demoVideoSeconds", 1.0f, 60.0f, settings.demoVideoSeconds);
    auto network = doc.find("videoNetwork");
    if (network == doc.end()) return settings;
    if (!network->is_array()) {
        engine::log::Warning("ads.json: videoNetwork is not a list; using the default network ids");
        return settings;
    }
    // A list replaces the default ids completely: an empty list leaves no records, unlike an
    // absent key.
    settings.videoNetwork.clear();
    for (const Json& record : *network) {
        PlatformSettings parsed;
        // Only accepted records count towards the limit. After eight of them a ninth is skipped
        // with the same warning even if it is well formed.
        if (settings.videoNetwork.size() < MAX_RECORDS && ReadRecord(record, parsed)) {
            settings.videoNetwork.push_back(parsed);
        } else {
            engine::log::Warning("ads.json: a videoNetwork record is not valid and is skipped");
        }
    }
    return settings;
}

AdSettings AdSettings::Load(const std::filesystem::path& file) {
    // A missing file is a normal case and gives the defaults without a warning.
    if (!engine::files::Exists(file)) return Defaults();
    const auto text = engine::files::ReadFile(file, MAX_FILE_BYTES);
    if (!text) {
        engine::log::Warning("ads.json cannot be read; using the default ad settings");
        return Defaults();
    }
    return Parse(*text);
}
