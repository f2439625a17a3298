#include "app/GameSession.h"

#include <unistd.h>

#include <cstdlib>

#include "Game.h"
#include "engine/Log.h"

namespace app {

GameSession::GameSession(engine::Platform platform, const LaunchOptions& options, std::filesystem::path dataDir,
                         bool backgroundLoading, engine::EngineConfig::Kept kept) {
    engine::EngineConfig config;
    config.dataDir = std::move(dataDir);
    config.kept = std::move(kept);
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

#if !defined(__EMSCRIPTEN__)
namespace {

// Whether `path` lies inside `folder` (both absolute, symbolic links resolved).
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto inner = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto outer = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // the trailing separator of a folder's path
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace
#endif

std::filesystem::path FindAssetsDir() {
    std::error_code ec;
#if defined(__EMSCRIPTEN__)
    // The page has them built in; wasm tests under node read the source tree's.
    if (std::filesystem::is_directory("/assets/Levels", ec)) return "/assets";
    return std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets";
#else
    const std::filesystem::path installed = TIMBERFIT_INSTALLED_DATA_DIR;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return installed / "assets";
    const auto bin = exe.parent_path();
    const auto shared = bin / TIMBERFIT_DATA_FROM_BIN / "assets";
    for (const auto& candidate : {bin / "assets", shared})
        if (std::filesystem::is_directory(candidate / "Levels", ec)) return candidate;
    // The source tree only serves a binary still in the build folder it was made in: an installed
    // game that finds no data of its own must say so, not quietly read a checkout on the machine.
    if (IsWithin(bin, TIMBERFIT_BUILD_DIR)) return std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets";
    return shared;
#endif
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
