/*
 * Applies the configured debug-log switch when it awakes, and keeps the latest awakened component
 * reachable through a static accessor until its destruction.
 */
#include "ui/GameMaster.h"

#include "Game.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {
engine::Ref<GameMaster> instance;
}

GameMaster* GameMaster::Instance() { return instance.Get(); }

void GameMaster::ResetStatics() { instance.Reset(); }

void GameMaster::Awake() {
    instance = this;
    engine::log::SetEnabled(game::Config().debugLog);
}

void GameMaster::OnDestroy() {
    if (instance == this) instance.Reset();
}
