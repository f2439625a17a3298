#pragma once

#include <string>

namespace engine {
class Engine;
}

// The game's entry points for the app: register everything with a fresh engine, then start.
namespace game {

struct GameConfig {
    std::string testConfig;  // the remote test configuration text ("" when none)
    bool debugLog = false;   // keep the debug log on (developers)
    bool showFps = false;    // the frame-rate overlay
    // Make the sounds and the pictures the home screen does not show on threads of their own
    // while the first frames are drawn (the windowed game); otherwise everything is ready before
    // RegisterGame returns.
    bool backgroundLoading = false;
};

// The configuration of this run, as given to RegisterGame.
const GameConfig& Config();

// Registers every sprite, sound, object template and scene with the engine.
void RegisterGame(engine::Engine& engine, const GameConfig& config);
// Loads the first scene, the home screen.
void StartGame();
// Tells the game its first frame is on screen (with background loading, the rest may start).
void FirstFrameShown();
// Returns the game's process-wide state (dialog stack, registry, pool, catalogue) to empty, so a
// new engine starts like a fresh process.
void ResetStatics();

}  // namespace game
