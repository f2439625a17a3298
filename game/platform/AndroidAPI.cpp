/*
 * Answers the platform hooks from build constants, the run's configuration and the engine, and
 * leaves sharing and rating to APIUtils.
 */
#include "platform/AndroidAPI.h"

#include "BuildInfo.h"
#include "Game.h"
#include "engine/Engine.h"
#include "platform/APIUtils.h"

// Unlike ShowToast, this does not test for an engine, so one must exist before the call.
void AndroidAPI::Initialize() {
    engine::Engine::Get().SetTargetFrameRate(TARGET_FRAME_RATE);
}

std::string AndroidAPI::GetVersionName() {
    return engine::build::VERSION;
}

void AndroidAPI::ShowToast(const std::string& message) {
    if (!engine::Engine::Exists()) return;
    if (engine::IHost* host = engine::Engine::Get().platform().host) host->ShowToast(message);
}

void AndroidAPI::ShareGame() {
    APIUtils::ShareApp();
}

void AndroidAPI::RateUs() {
    APIUtils::RateApp();
}

std::string AndroidAPI::GetTestConfig() {
    return game::Config().testConfig;
}
