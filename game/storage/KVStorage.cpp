/*
 * Keeps typed values as text in one lazily opened file store. Each accessor goes through Store(),
 * which opens the file on first use, and converts between the type and its text. Setters change
 * the open store, and Flush has to follow for the changes to reach the file. Text that does not
 * parse as the requested type yields the caller's default, just like an absent key.
 */
#include "storage/KVStorage.h"

#include <charconv>
#include <memory>

#include "engine/Compat.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "storage/StoreCodec.h"

namespace {

constexpr const char* FILE_NAME = "kvstorage.dat";

// Holds the single store that Store() fills and Reset() empties; null means not open.
std::unique_ptr<engine::FileStore>& OpenStore() {
    static std::unique_ptr<engine::FileStore> store;
    return store;
}

// Opened in protected form before the first use, in the data folder of the engine now running.
engine::FileStore& Store() {
    auto& store = OpenStore();
    if (!store) {
        store = std::make_unique<engine::FileStore>();
        // The path is fixed at this moment. If the engine or its data folder changes later, Reset
        // must run before the new path is used.
        store->Open(KVStorage::FilePath(), &StoreCodec::Encode, &StoreCodec::Decode);
    }
    return *store;
}

// A whole decimal int, nothing before or after it.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Rejects "12x" because parsing stops before the end, and a number too large for int through
    // ec. Leading spaces and a plus sign fail as well.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}


}  // namespace

std::filesystem::path KVStorage::FilePath() {
    // Without an engine or a data folder the path is empty, which DeleteAll checks before removing
    // anything.
    if (!engine::Engine::Exists()) return {};
    const auto& dir = engine::Engine::Get().DataDir();
    return dir.empty() ? std::filesystem::path() : dir / FILE_NAME;
}

void KVStorage::Reset() {
    OpenStore().reset();
}

bool KVStorage::GetBool(const std::string& key, bool defaultValue) {
    const auto value = Store().Get(key);
    if (!value) return defaultValue;
    // Only the exact texts SetBool writes are accepted; "true" or "2" gives the default.
    if (*value == "1") return true;
    if (*value == "0") return false;
    return defaultValue;
}

void KVStorage::SetBool(const std::string& key, bool value) {
    Store().Set(key, value ? "1" : "0");
}

int KVStorage::GetInt(const std::string& key, int defaultValue) {
    const auto value = Store().Get(key);
    if (!value) return defaultValue;
    return ParseInt(*value).value_or(defaultValue);
}

void KVStorage::SetInt(const std::string& key, int value) {
    Store().Set(key, std::to_string(value));
}

float KVStorage::GetFloat(const std::string& key, float defaultValue) {
    const auto value = Store().Get(key);
    if (!value) return defaultValue;
    return engine::compat::ParseFloat(*value).value_or(defaultValue);
}

void KVStorage::SetFloat(const std::string& key, float value) {
    Store().Set(key, engine::compat::FloatText(value));
}

std::string KVStorage::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().Get(key).value_or(defaultValue);
}

void KVStorage::SetString(const std::string& key, const std::string& value) {
    Store().Set(key, value);
}

bool KVStorage::HasKey(const std::string& key) {
    return Store().Has(key);
}

void KVStorage::DeleteKey(const std::string& key) {
    Store().Delete(key);
}

void KVStorage::DeleteAll() {
    // The store is emptied but stays open, so values set afterwards go into the same store.
    Store().Clear();
    const auto path = FilePath();
    if (!path.empty()) engine::files::Remove(path);
}

bool KVStorage::Flush() {
    const bool ok = Store().Flush();
    if (!ok) engine::log::Warning("KVStorage flush failed: " + FilePath().string());
    return ok;
}

void KVStorage::SetIntList(const std::string& key, const std::optional<std::vector<int>>& list) {
    if (!list || list->empty()) {
        DeleteKey(key);
        return;
    }
    std::string text;
    for (size_t i = 0; i < list->size(); ++i) {
        if (i) text += ',';
        text += std::to_string((*list)[i]);
    }
    Store().Set(key, text);
}

std::optional<std::vector<int>> KVStorage::GetIntList(const std::string& key) {
    const auto text = Store().Get(key);
    if (!text) return std::nullopt;
    std::vector<int> values;
    std::string_view rest(*text);
    // For "3,10,27" the passes read 3, then 10, then 27; the last finds no comma, and substr with
    // npos takes all that is left. An empty piece, as in "3,,5" or a trailing comma, fails to
    // parse and rejects the whole list, not just that entry.
    while (true) {
        const size_t comma = rest.find(',');
        const auto value = ParseInt(rest.substr(0, comma));
        if (!value) {
            engine::log::Info("KVStorage: not a list of ints under " + key);
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return values;
}
