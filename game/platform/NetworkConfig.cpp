/*
 * Loads network.json into a NetworkConfig on the first call of Current and keeps it until Reset.
 * Parsing is all or nothing: the readers report a bad known value by returning false or nullopt,
 * and Parse then drops the partly filled object and returns the defaults. Unknown keys are passed
 * over at both levels.
 */
#include "platform/NetworkConfig.h"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace {

constexpr size_t MAX_CONFIG_BYTES = 64u << 10;
constexpr size_t MAX_FIELD_LENGTH = 512;

std::unique_ptr<NetworkConfig> current;

using Json = nlohmann::json;

// A base address must be plain http(s) so that a configuration can never point the game at local
// files or other schemes; the trailing slash is dropped because paths are appended to it.
std::optional<std::string> ReadBaseUrl(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string url = value.get<std::string>();
    if (url.size() > MAX_FIELD_LENGTH) return std::nullopt;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::nullopt;
    // Paths are appended to the base, and after a "?" or "#" they would land in the query or
    // fragment instead.
    if (url.find_first_of(" \t\r\n?#") != std::string::npos) return std::nullopt;
    // A base without a host ("https://", "https:///x") would lose its slashes below and name nothing.
    const size_t host = url.find("://") + 3;
    if (host >= url.size() || url[host] == '/') return std::nullopt;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::optional<std::string> ReadShortString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    if (text.size() > MAX_FIELD_LENGTH) return std::nullopt;
    return text;
}

bool ReadCrossPromotion(const Json& section, NetworkConfig& config) {
    if (!section.is_object()) return false;
    for (const auto& [key, value] : section.items()) {
        if (key == "sheetId" || key == "gridId" || key == "conditionKey") {
            auto text = ReadShortString(value);
            if (!text) return false;
            (key == "sheetId"  ? config.sheetId
             : key == "gridId" ? config.gridId
                               : config.conditionKey) = *text;
        } else if (key == "checkCondition") {
            if (!value.is_boolean()) return false;
            // The key may not have been read yet, since the JSON library visits object keys in
            // sorted order, "checkCondition" before "conditionKey"; the pair is therefore tested
            // after the loop.
            config.checkCondition = value.get<bool>();
        }
    }
    // A gate without a key to read would compare against nothing.
    return !config.checkCondition || !config.conditionKey.empty();
}

bool ReadRoot(const Json& root, NetworkConfig& config) {
    if (!root.is_object()) return false;
    for (const auto& [key, value] : root.items()) {
        if (key == "crossPromotion") {
            if (!ReadCrossPromotion(value, config)) return false;
            continue;
        }
        std::string* target = key == "spreadsheetUrl"   ? &config.spreadsheetUrl
                              : key == "storeUrl"       ? &config.storeUrl
                              : key == "geolocationUrl" ? &config.geolocationUrl
                                                        : nullptr;
        // Unknown keys are left for newer versions of the game.
        if (!target) continue;
        auto url = ReadBaseUrl(value);
        // An empty address fails here as well and voids the file, so a service is left
        // unconfigured by omitting its key.
        if (!url) return false;
        *target = *url;
    }
    return true;
}

}  // namespace

NetworkConfig NetworkConfig::Parse(const std::string& text) {
    const Json root = engine::ParseJson(text);
    NetworkConfig config;
    if (root.is_discarded() || !ReadRoot(root, config)) {
        engine::log::Warning("network configuration ignored: not valid");
        return NetworkConfig{};
    }
    return config;
}

NetworkConfig NetworkConfig::Load(const std::filesystem::path& file) {
    // A missing file is a normal install and gives the defaults without a warning.
    if (!engine::files::Exists(file)) return NetworkConfig{};
    const auto text = engine::files::ReadFile(file, MAX_CONFIG_BYTES);
    if (!text) {
        engine::log::Warning("network configuration ignored: unreadable or too large");
        return NetworkConfig{};
    }
    return Parse(*text);
}

const NetworkConfig& NetworkConfig::Current() {
    if (!current) {
        // Without an engine the defaults are stored as the current configuration, and a file is
        // not looked for until Reset is called.
        current = std::make_unique<NetworkConfig>(
            engine::Engine::Exists() ? Load(engine::Engine::Get().DataDir() / FILE_NAME) : NetworkConfig{});
    }
    return *current;
}

// References obtained earlier from Current dangle after this.
void NetworkConfig::Reset() {
    current.reset();
}
