#pragma once

#include <cstdint>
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

}  // namespace app
