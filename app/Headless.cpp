/*
 * Runs the game on the headless backends and lets a client drive it over standard input and
 * output. The driver's result becomes the exit status; without the automation option the session
 * only starts and shuts down, giving 0.
 */
#include <filesystem>
#include <iostream>

#include "app/Automation.h"
#include "app/GameSession.h"
#include "app/Launch.h"
#include "engine/backends/headless/HeadlessBackend.h"

namespace app {

int RunHeadlessAutomation(const LaunchOptions& options) {
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    engine::Platform platform{nullptr, &audio, &http, &host};
    const bool temporary = options.dataDir.empty();
    const std::filesystem::path dataDir = temporary ? MakeTemporaryDataDir() : std::filesystem::path(options.dataDir);
    int status = 0;
    {
        GameSession session(platform, options, dataDir);
        AutomationDriver driver(session);
        // The audio object is captured by reference and, declared outside this block, outlives the
        // driver.
        driver.takePlayedSounds = [&audio] { return audio.TakePlayed(); };
        status = options.automation ? driver.Run(std::cin, std::cout) : 0;
    }
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    return status;
}

}  // namespace app
