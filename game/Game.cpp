#include "Game.h"

#include "engine/Engine.h"
#include "scenes/Scenes.h"

namespace game {

namespace {
GameConfig config;
}

const GameConfig& Config() { return config; }

void RegisterGame(engine::Engine& engine, const GameConfig& gameConfig) {
    config = gameConfig;
    ResetStatics();
    scenes::RegisterScenes(engine);
}

void StartGame() { engine::Engine::Get().LoadScene("Main"); }

void ResetStatics() {}

}  // namespace game
