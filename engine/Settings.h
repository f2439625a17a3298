#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The durable settings store (ints, floats, strings) and a second file-backed string store with
// explicit flush. Both files are replaced atomically.
namespace engine {

class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;

    // What one key and one string may take, and what the whole file may: Open reads no more than
    // MAX_FILE_BYTES, so nothing that would write more is let in.
    static constexpr size_t MAX_KEY_BYTES = 256;
    static constexpr size_t MAX_STRING_BYTES = 1u << 20;
    static constexpr size_t MAX_FILE_BYTES = 8u << 20;

    // Loads from file. An absent file reads as empty; an unreadable one as empty too, and is kept
    // aside as "<name>.damaged-<time>". A file that reads but holds entries that do not validate
    // is copied aside the same way, and keeps every entry that does.
    void Open(const std::filesystem::path& file);
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    // False (with a log line) when refused by Refusal; the store is then as it was.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    // Why these values together cannot be stored ("" when they can): a key or a string over its
    // cap, or a store that would outgrow its file.
    std::string Refusal(const std::vector<std::pair<std::string, Value>>& changes) const;
    bool HasKey(const std::string& key) const { return values.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::optional<Value> Get(const std::string& key) const;
    const std::map<std::string, Value>& All() const { return values; }
    // Writes the file if anything changed; the engine calls it at the end of every frame, so a
    // change is on disk before the next frame begins. After a failed write (a full disk) the values
    // stay in memory and the calls that follow try again ever less often, up to every
    // MAX_RETRY_INTERVAL calls, with one log line for the whole spell.
    bool Save();
    // The same, now, whatever the last failure (at pause and quit).
    bool SaveNow();
    bool IsDirty() const { return dirty; }
    // Called with the key after each write that changes a value (tests watch the order of writes).
    std::function<void(const std::string& key)> onSet;

    static constexpr int MAX_RETRY_INTERVAL = 256;  // about four seconds of frames

private:
    bool Set(const std::string& key, Value value);
    std::map<std::string, Value> values;
    std::filesystem::path path;
    bool dirty = false;
    size_t bytes = 0;           // what the file of these values can take at most
    int failures = 0;           // writes failed in a row
    int skipsLeft = 0;          // calls of Save to let pass before the next attempt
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
