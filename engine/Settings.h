#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

// The durable settings store (ints, floats, strings) and a second file-backed string store with
// explicit flush. Both files are replaced atomically.
namespace engine {

class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;

    // Loads from file (an absent, damaged or foreign file reads as empty, with a log line).
    void Open(const std::filesystem::path& file);
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::optional<Value> Get(const std::string& key) const;
    const std::map<std::string, Value>& All() const { return values; }
    // Writes the file if anything changed; the engine calls it at the end of every frame and at
    // quit, so a change is on disk before the next frame begins.
    bool Save();
    bool IsDirty() const { return dirty; }
    // Called with the key after each write that changes a value (tests watch the order of writes).
    std::function<void(const std::string& key)> onSet;

private:
    void Set(const std::string& key, Value value);
    std::map<std::string, Value> values;
    std::filesystem::path path;
    bool dirty = false;
};

// A string-to-string store in one file, written only by Flush. An optional codec turns the JSON
// text into the stored form and back (a decode that fails reads as an empty store).
class FileStore {
public:
    using Encode = std::function<std::string(const std::string&)>;
    using Decode = std::function<std::optional<std::string>(const std::string&)>;

    void Open(const std::filesystem::path& file, Encode encode = nullptr, Decode decode = nullptr);
    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);
    bool Has(const std::string& key) const { return values.count(key) != 0; }
    void Delete(const std::string& key);
    void Clear();
    bool Flush();
    const std::map<std::string, std::string>& All() const { return values; }

private:
    std::map<std::string, std::string> values;
    std::filesystem::path path;
    Encode encode;
    Decode decode;
};

}  // namespace engine
