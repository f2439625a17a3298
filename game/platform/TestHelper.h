#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Reads the remote test configuration (JSON text from the platform service); it chooses the
// classic board size. Asked by the classic controller when its screen is created.
class TestHelper {
  public:
    // The root member `key` of the configuration; null when the text is empty, does not parse, is
    // not an object or lacks the member.
    static nlohmann::json GetConfig(const std::string& key);
    // True when "game_model" reads as 2 (the number or the text).
    static bool IsEightGameModel();
    static std::string GetTestGroup();
    static nlohmann::json GetDefaultConfig(const std::string&) { return nullptr; }
};
