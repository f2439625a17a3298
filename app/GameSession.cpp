#include "app/GameSession.h"

#include <unistd.h>

#include <cstdlib>

#include "Game.h"
#include "engine/Log.h"

namespace app {

GameSession::GameSession(engine::Platform platform, const LaunchOptions& options, std::filesystem::path dataDir,
                         bool backgroundLoading) {
    engine::EngineConfig config;
    config.dataDir = std::move(dataDir);
    config.assetsDir = FindAssetsDir();
    config.seed = options.seed;
    if (!options.date.empty()) config.date = engine::Date::Parse(options.date);
    engine = std::make_unique<engine::Engine>(platform, config);
    game::GameConfig gameConfig;
    gameConfig.testConfig = options.testConfig;
    gameConfig.debugLog = options.debugLog;
    gameConfig.showFps = options.showFps;
    gameConfig.backgroundLoading = backgroundLoading;
    game::RegisterGame(*engine, gameConfig);
    // With one thread the makers of what the home screen does not show wait until its first
    // frames are out.
    engine->resources().HoldMaking(true);
    game::StartGame();
    Frame();  // the scene change is applied at the end of this frame
    Frame();  // and the first frame of the home screen has run
    game::FirstFrameShown();
    engine->resources().HoldMaking(false);
}

GameSession::~GameSession() {
    Quit();
    engine.reset();
    game::ResetStatics();
}

void GameSession::Frame(float seconds) { engine->Frame(seconds); }

void GameSession::Quit() {
    if (quit) return;
    quit = true;
    engine->SendApplicationQuit();
}

std::filesystem::path FindAssetsDir() {
    std::error_code ec;
#if defined(__EMSCRIPTEN__)
    // The page has them built in; wasm tests under node read the source tree's.
    if (std::filesystem::is_directory("/assets/Levels", ec)) return "/assets";
#endif
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto& candidate : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
                                      exe.parent_path().parent_path() / "share/timberfit/assets"}) {
            if (std::filesystem::is_directory(candidate / "Levels", ec)) return candidate;
        }
    }
    return std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets";
}

std::filesystem::path MakeTemporaryDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "timberfit-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        engine::log::Error("cannot make a temporary data folder");
        return std::filesystem::temp_directory_path() / "timberfit";
    }
    return pattern;
}

}  // namespace app
