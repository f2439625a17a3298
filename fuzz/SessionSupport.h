#pragma once

#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/Automation.h"
#include "app/GameSession.h"
#include "engine/backends/headless/HeadlessBackend.h"

// The game as `timberfit --headless --automation` runs it, on the fuzz data folder emptied first:
// a fresh install for every input.
namespace fuzz {

// Feeds `script` to the automation driver and checks the protocol's promise: one JSON object with
// "ok" a line, for every command line.
inline void RunAutomation(const app::LaunchOptions& options, const std::string& script) {
    ClearDataDir();
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    const engine::Platform platform{nullptr, &audio, &http, &host};
    std::istringstream in(script);
    std::ostringstream out;
    {
        app::GameSession session(platform, options, DataDir());
        app::AutomationDriver driver(session);
        driver.takePlayedSounds = [&audio] { return audio.TakePlayed(); };
        driver.Run(in, out);
    }
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);) {
        const auto answer = nlohmann::json::parse(line, nullptr, false);
        Require(answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean(), "an answer a line");
    }
}

}  // namespace fuzz
