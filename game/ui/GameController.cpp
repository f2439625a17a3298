#include "ui/GameController.h"

#include "engine/Engine.h"
#include "engine/Node.h"

namespace {
engine::Ref<GameController> instance;
}

GameController* GameController::Instance() {
    if (!instance) {
        // Scenes started on their own (tests, a challenge opened directly) still have one.
        engine::Engine& engine = engine::Engine::Get();
        if (engine::Node* root = engine.resources().Instantiate(TEMPLATE, nullptr)) engine.DontDestroyOnLoad(root);
    }
    return instance.Get();
}

void GameController::ResetStatics() { instance.Reset(); }

void GameController::Awake() { instance = this; }

void GameController::OnDestroy() {
    if (instance == this) instance.Reset();
}
