#include "engine/Settings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

using nlohmann::json;

namespace {
constexpr size_t MAX_STORE_BYTES = 8u << 20;
}

// --- SettingsStore: {"ints":{k:v},"floats":{k:v},"strings":{k:v}} ---

void SettingsStore::Open(const std::filesystem::path& file) {
    path = file;
    values.clear();
    dirty = false;
    files::RemoveStaleTemporaries(file);  // what a crash mid-save left; the store itself is intact
    if (!files::Exists(file)) return;
    const auto text = files::ReadFile(file, MAX_STORE_BYTES);
    const json doc = text ? json::parse(*text, nullptr, false) : json();
    if (!doc.is_object()) {
        log::Warning("settings store unreadable, starting empty: " + file.string());
        files::KeepAside(file);
        return;
    }
    auto section = [&](const char* name) -> const json* {
        auto it = doc.find(name);
        return (it != doc.end() && it->is_object()) ? &*it : nullptr;
    };
    if (const json* ints = section("ints")) {
        for (auto it = ints->begin(); it != ints->end(); ++it) {
            if (it->is_number_integer()) {
                const auto v = it->get<long long>();
                if (v >= INT32_MIN && v <= INT32_MAX) values[it.key()] = int(v);
            }
        }
    }
    if (const json* floats = section("floats")) {
        for (auto it = floats->begin(); it != floats->end(); ++it) {
            if (it->is_number()) values[it.key()] = it->get<float>();
        }
    }
    if (const json* strings = section("strings")) {
        for (auto it = strings->begin(); it != strings->end(); ++it) {
            if (it->is_string()) values[it.key()] = it->get<std::string>();
        }
    }
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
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

void SettingsStore::Set(const std::string& key, Value value) {
    auto it = values.find(key);
    if (it != values.end() && it->second == value) return;
    values[key] = std::move(value);
    dirty = true;
    if (onSet) onSet(key);
}

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void SettingsStore::SetFloat(const std::string& key, float value) { Set(key, std::isfinite(value) ? value : 0.0f); }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void SettingsStore::DeleteKey(const std::string& key) {
    if (values.erase(key)) dirty = true;
}

void SettingsStore::DeleteAll() {
    if (!values.empty()) dirty = true;
    values.clear();
}

std::optional<SettingsStore::Value> SettingsStore::Get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool SettingsStore::Save() {
    if (!dirty || path.empty()) return true;
    json doc = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) doc["ints"][key] = *i;
        else if (auto* f = std::get_if<float>(&value)) doc["floats"][key] = *f;
        else doc["strings"][key] = std::get<std::string>(value);
    }
    const bool ok = files::AtomicWriteFile(path, doc.dump(1, ' ', false, json::error_handler_t::replace));
    if (ok) dirty = false;
    return ok;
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
    const json doc = text ? json::parse(*text, nullptr, false) : json();
    if (!doc.is_object()) {
        log::Warning("store damaged or foreign, starting empty: " + file.string());
        files::KeepAside(file);
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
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
    json doc = json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    return files::AtomicWriteFile(path, encode ? encode(text) : text);
}

}  // namespace engine
