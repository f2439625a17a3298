#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the command line asked for.
struct LaunchOptions {
    bool headless = false;
    bool automation = false;
    bool offscreen = false;   // SDL's offscreen driver with the software renderer
    bool debugLog = false;
    bool showFps = false;
    std::string bot;          // "greedy" to let the bot play
    int games = 20;
    uint64_t seed = 0;
    std::string dataDir;
    std::string testConfig;
    std::string date;         // YYYY-MM-DD
};

// A seed as written on the command line: decimal digits only, within 64 bits.
inline std::optional<uint64_t> ParseSeed(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace app
