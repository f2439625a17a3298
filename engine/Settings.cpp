/*
 * Holds two small key-value stores in memory and writes each to a JSON file. SettingsStore keeps
 * ints, floats and strings in one map: Open salvages what validates, Set checks the limits and
 * marks the store dirty, and Save writes it, sitting out some calls after a failed write. Its
 * running total, bytes, is an upper bound on the written file's size, so a change to the map has
 * to adjust it through EntryBytes. FileStore holds strings only, can pass its text through an
 * encoder and a decoder, and has no dirty flag: Flush is what writes it.
 */
#include "engine/Settings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

using nlohmann::json;

namespace {
constexpr size_t MAX_STORE_BYTES = SettingsStore::MAX_FILE_BYTES;
// The position is the section number that Entry, SectionOf and take work with, so the order must
// agree with theirs.
constexpr const char* SECTIONS[] = {"ints", "floats", "strings"};

// The most bytes the text can take in the written file: quoted, escaped, and a byte that is not
// valid UTF-8 replaced by three.
size_t QuotedBytes(const std::string& text) {
    size_t n = 2;
    // A newline counts as 6 though it is written as 2: the result is a ceiling, not the exact
    // length. The text ab"c takes 2 + 3 + 2 = 7.
    for (const unsigned char c : text) n += c < 0x20 ? 6 : (c == '"' || c == '\\') ? 2 : c >= 0x80 ? 3 : 1;
    return n;
}

// An entry's most bytes in the file: the key, the value, indentation, colon, comma and newline.
size_t EntryBytes(const std::string& key, const SettingsStore::Value& value) {
    constexpr size_t NUMBER_BYTES = 32, PUNCTUATION = 8;
    const auto* text = std::get_if<std::string>(&value);
    // The key coins with a number: 7 + 32 + 8 = 47 bytes.
    return QuotedBytes(key) + (text ? QuotedBytes(*text) : NUMBER_BYTES) + PUNCTUATION;
}
constexpr size_t SKELETON_BYTES = 64;

// The entry as stored in its own section, or nullopt when it does not validate there.
std::optional<SettingsStore::Value> Entry(size_t section, const json& v) {
    switch (section) {
        case 0:
            // Unsigned is tested first: 18446744073709551615 read as a long long would turn into
            // -1 and pass the range check below.
            if (v.is_number_unsigned()) {
                if (v.get<uint64_t>() > uint64_t(INT32_MAX)) return std::nullopt;
                return int(v.get<uint64_t>());
            }
            if (!v.is_number_integer()) return std::nullopt;
            if (v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX) return std::nullopt;
            return int(v.get<long long>());
        case 1: {
            if (!v.is_number()) return std::nullopt;
            const double d = v.get<double>();
            // Checked as a double, before narrowing, since a value beyond FLT_MAX has no finite
            // float to become. Whole numbers are accepted in this section too.
            if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return std::nullopt;
            return float(d);
        }
        default:
            if (!v.is_string()) return std::nullopt;
            return v.get<std::string>();
    }
}

// The section a value of a damaged section's name most likely came from.
size_t SectionOf(const json& v) { return v.is_number_integer() ? 0 : v.is_number() ? 1 : 2; }
}  // namespace

// --- SettingsStore: {"ints":{k:v},"floats":{k:v},"strings":{k:v}} ---

void SettingsStore::Open(const std::filesystem::path& file) {
    path = file;
    values.clear();
    dirty = false;
    bytes = SKELETON_BYTES;
    failures = skipsLeft = 0;
    files::RemoveStaleTemporaries(file);  // what a crash mid-save left; the store itself is intact
    if (!files::Exists(file)) return;
    const auto text = files::ReadFile(file, MAX_STORE_BYTES);
    const json doc = text ? engine::ParseJson(*text) : json();
    if (!doc.is_object()) {
        log::Warning("settings store unreadable, starting empty: " + file.string());
        files::KeepAside(file);
        return;
    }
    // Every entry that validates is kept, whatever else in the file does not.
    size_t dropped = 0;
    auto take = [&](size_t section, const std::string& key, const json& v) {
        auto value = Entry(section, v);
        // The first entry to claim a key keeps it, so among the named sections an int wins over a
        // float or string of the same name. The byte test matches Refusal's, so a loaded store
        // starts within its limit.
        if (!value || key.size() > MAX_KEY_BYTES || values.count(key) ||
            (section == 2 && std::get<std::string>(*value).size() > MAX_STRING_BYTES) ||
            bytes + EntryBytes(key, *value) > MAX_STORE_BYTES) {
            ++dropped;
            return;
        }
        bytes += EntryBytes(key, *value);
        values.emplace(key, std::move(*value));
    };
    bool damaged = false;
    for (size_t section = 0; section < 3; ++section) {
        auto it = doc.find(SECTIONS[section]);
        if (it == doc.end()) continue;
        if (!it->is_object()) {
            damaged = true;
            continue;
        }
        for (auto entry = it->begin(); entry != it->end(); ++entry) take(section, entry.key(), entry.value());
    }
    // A section under a name this store never writes: one damaged byte in "ints" must not cost
    // the coins, so its entries are taken by their kind.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The named sections were read first, so their entries stand. Under the name intz, an
        // entry coins: 5 is stored as an int and level: 1.5 as a float.
        if (std::find(std::begin(SECTIONS), std::end(SECTIONS), it.key()) != std::end(SECTIONS)) continue;
        damaged = true;
        if (!it->is_object()) continue;
        for (auto entry = it->begin(); entry != it->end(); ++entry) take(SectionOf(entry.value()), entry.key(), entry.value());
    }
    if (!damaged && dropped == 0) return;
    const auto copy = files::KeepCopy(file);
    log::Warning("settings store damaged (" + std::to_string(dropped) + " entries dropped, " +
                 std::to_string(values.size()) + " kept), the file copied to " + copy.string() + ": " + file.string());
    dirty = true;  // the mended store replaces the damaged one at the first save
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    // There is no conversion between kinds: a float stored under this key gives the fallback.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

std::string SettingsStore::Refusal(const std::vector<std::pair<std::string, Value>>& changes) const {
    // The changes are replayed in order on a copy of the total; the store is not altered. Turning
    // coins from a number (47) into the string many (7 + 6 + 8 = 21) lowers the total by 26. An
    // empty result means that all of them fit.
    size_t total = bytes;
    std::map<std::string, size_t> replaced;  // a key set twice counts once
    for (const auto& [key, value] : changes) {
        if (key.size() > MAX_KEY_BYTES)
            return "key " + key.substr(0, 32) + "... longer than " + std::to_string(MAX_KEY_BYTES) + " bytes";
        if (const auto* text = std::get_if<std::string>(&value); text && text->size() > MAX_STRING_BYTES)
            return "value of " + key + " longer than " + std::to_string(MAX_STRING_BYTES) + " bytes";
        auto old = replaced.find(key);
        if (old != replaced.end()) {
            total -= old->second;
        } else if (auto it = values.find(key); it != values.end()) {
            total -= EntryBytes(key, it->second);
        }
        replaced[key] = EntryBytes(key, value);
        total += replaced[key];
    }
    if (total > MAX_STORE_BYTES) return "the settings would outgrow their " + std::to_string(MAX_STORE_BYTES) + "-byte file";
    return "";
}

bool SettingsStore::Set(const std::string& key, Value value) {
    auto it = values.find(key);
    // Variants compare their kind first, so int 1 over a stored float 1.0 is a change. An equal
    // value neither marks the store dirty nor calls onSet.
    if (it != values.end() && it->second == value) return true;
    if (const std::string why = Refusal({{key, value}}); !why.empty()) {
        log::Error("setting refused: " + why);
        return false;
    }
    // Both sizes are taken before the assignment below, which overwrites the old value and moves
    // the new one away.
    if (it != values.end()) bytes -= EntryBytes(key, it->second);
    bytes += EntryBytes(key, value);
    values[key] = std::move(value);
    dirty = true;
    if (onSet) onSet(key);
    return true;
}

bool SettingsStore::SetInt(const std::string& key, int value) { return Set(key, value); }
// JSON has no NaN or infinity: the library would write null, and the next Open would drop the
// entry.
bool SettingsStore::SetFloat(const std::string& key, float value) { return Set(key, std::isfinite(value) ? value : 0.0f); }
bool SettingsStore::SetString(const std::string& key, const std::string& value) { return Set(key, value); }

void SettingsStore::DeleteKey(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    bytes -= EntryBytes(key, it->second);
    values.erase(it);
    dirty = true;
}

void SettingsStore::DeleteAll() {
    if (!values.empty()) dirty = true;
    values.clear();
    bytes = SKELETON_BYTES;
}

std::optional<SettingsStore::Value> SettingsStore::Get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool SettingsStore::Save() {
    if (!dirty || path.empty()) return true;
    // After a failed write this many calls return false without trying the disk. SaveNow called
    // directly ignores the count.
    if (skipsLeft > 0) {
        --skipsLeft;
        return false;
    }
    return SaveNow();
}

bool SettingsStore::SaveNow() {
    if (!dirty || path.empty()) return true;
    json doc = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) doc["ints"][key] = *i;
        else if (auto* f = std::get_if<float>(&value)) doc["floats"][key] = *f;
        else doc["strings"][key] = std::get<std::string>(value);
    }
    std::string error;
    // With replace, bytes that are not valid UTF-8 are written as U+FFFD, where the default
    // handler would throw; those are the 3 bytes QuotedBytes counts. On failure dirty stays set,
    // so a later save tries again.
    if (files::AtomicWriteFile(path, doc.dump(1, ' ', false, json::error_handler_t::replace), &error)) {
        if (failures > 0) log::Warning("settings written again after " + std::to_string(failures) + " failed writes");
        dirty = false;
        failures = skipsLeft = 0;
        return true;
    }
    if (failures == 0)
        log::Error(error + "; the settings are kept in memory and written once the disk takes them again");
    ++failures;
    // One failure skips 1 call, two skip 3, three skip 7; from the eighth on it stays at 255, so
    // one Save in 256 tries the disk.
    skipsLeft = (1 << std::min(failures, 8)) - 1;
    static_assert(1 << 8 == MAX_RETRY_INTERVAL);
    return false;
}

// --- FileStore ---

void FileStore::Open(const std::filesystem::path& file, Encode enc, Decode dec) {
    path = file;
    encode = std::move(enc);
    decode = std::move(dec);
    values.clear();
    files::RemoveStaleTemporaries(file);
    if (!files::Exists(file)) return;
    const auto raw = files::ReadFile(file, MAX_STORE_BYTES);
    std::optional<std::string> text = !raw ? std::nullopt : decode ? decode(*raw) : raw;
    const json doc = text ? engine::ParseJson(*text) : json();
    if (!doc.is_object()) {
        log::Warning("store damaged or foreign, starting empty: " + file.string());
        files::KeepAside(file);
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Values that are not strings are passed over, and the next Flush leaves them out of the
        // file.
        if (it->is_string()) values[it.key()] = it->get<std::string>();
    }
}

std::optional<std::string> FileStore::Get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void FileStore::Set(const std::string& key, const std::string& value) { values[key] = value; }
void FileStore::Delete(const std::string& key) { values.erase(key); }
void FileStore::Clear() { values.clear(); }

bool FileStore::Flush() {
    if (path.empty()) return false;
    // An object from the start, so that an empty store is written as {} and not as null, which
    // Open would set aside as damaged.
    json doc = json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    // The limit below is tested on the encoded bytes, since those are what Open reads back, before
    // decoding.
    const std::string stored = encode ? encode(text) : text;
    // A file Open would refuse to read is not written: the one on disk stays readable.
    if (stored.size() > MAX_STORE_BYTES) {
        log::Error("store not written, it would outgrow its " + std::to_string(MAX_STORE_BYTES) + "-byte file: " + path.string());
        return false;
    }
    return files::AtomicWriteFile(path, stored);
}

}  // namespace engine
