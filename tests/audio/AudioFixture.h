#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Game.h"
#include "art/SoundSynth.h"
#include "audio/AudioController.h"
#include "audio/AudioFade.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessBackend.h"

// An engine on the recording audio device with the game's sounds registered and the persistent
// audio service made, as the first scene would: enough to watch what the audio service plays.
class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        game::ResetStatics();
        engine = std::make_unique<engine::Engine>(engine::Platform{nullptr, &audio, nullptr, nullptr},
                                                  engine::EngineConfig{});
        game::art::SoundSynth::RegisterAll(engine->resources());
        AudioController::CreatePersistent();
        controller = AudioController::Ins();
        ASSERT_NE(controller, nullptr);
        music = controller->backgroundMusic.Get();
        ASSERT_NE(music, nullptr);
    }
    void TearDown() override {
        engine.reset();
        game::ResetStatics();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60);
    }
    engine::headless::RecordingAudio audio;
    std::unique_ptr<engine::Engine> engine;
    AudioController* controller = nullptr;
    AudioFade* music = nullptr;
};
