#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A static facade over a second key-value file in the data folder, kept in protected form and
// written only by Flush. Opened on first use in the current engine's data folder; a damaged or
// foreign file reads as an empty store (with a log line).
class KVStorage {
  public:
    static bool GetBool(const std::string& key, bool defaultValue = false);
    static void SetBool(const std::string& key, bool value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Forgets every key and removes the store's file.
    static void DeleteAll();
    // Writes the store to its file (atomically); false when that failed.
    static bool Flush();
    // Stores the list as "3,10,27"; an empty list or none deletes the key.
    static void SetIntList(const std::string& key, const std::optional<std::vector<int>>& list);
    // nullopt when the key is absent, or when its text is not a comma-separated list of ints.
    static std::optional<std::vector<int>> GetIntList(const std::string& key);

    // The store's file in the current engine's data folder.
    static std::filesystem::path FilePath();
    // Closes the store without writing; the next use opens the file again.
    static void Reset();
};
