#pragma once

#include <filesystem>
#include <memory>

#include "app/LaunchOptions.h"
#include "engine/Engine.h"

// One run of the game on a given platform: creates the engine, registers the game, loads the home
// screen and runs the first frame; on quit runs the quit hooks.
namespace app {

class GameSession {
public:
    // backgroundLoading: the first frames wait only for what they show (a window to show).
    // kept: where what is made at start-up is kept (the data folder unless given).
    GameSession(engine::Platform platform, const LaunchOptions& options, std::filesystem::path dataDir,
                bool backgroundLoading = false, engine::EngineConfig::Kept kept = {});
    ~GameSession();

    engine::Engine& Engine() { return *engine; }
    // One frame of 1/60 s unless told otherwise.
    void Frame(float seconds = FRAME_SECONDS);
    // The app's quit hooks (as a real quit: the classic game is saved); idempotent.
    void Quit();

    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

private:
    std::unique_ptr<engine::Engine> engine;
    bool quit = false;
};

// Where the shipped assets are: beside the executable or in the installed data folder found from
// it; the source tree only for a binary in its build folder.
std::filesystem::path FindAssetsDir();
// A fresh private folder for a run without --data-dir (removed by the caller).
std::filesystem::path MakeTemporaryDataDir();

}  // namespace app
