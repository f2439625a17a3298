#include "Game.h"

#include "Core/Reg.h"
#include "Core/Singleton.h"
#include "classic/GameDataSave.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "pieces/ObjectPool.h"
#include "pieces/SpritesVars.h"
#include "scenes/Scenes.h"
#include "storage/KVStorage.h"
#include "storage/UserData.h"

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

void ResetStatics() {
    Core::SingletonRegistry::ResetAll();
    Core::Reg::Reset();
    UserData::MoneyChengeEvt.Clear();
    KVStorage::Reset();
    ObjectPool::ResetInstance();
    SpritesVars::ResetInstance();
    MainGameController::ResetStatics();
    GameDataSave::ResetStatics();
}

}  // namespace game
