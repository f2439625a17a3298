#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Game.h"
#include "ads/AdMediation.h"
#include "ads/AndroidAdBridge.h"
#include "ads/CustomVideoAds.h"
#include "ads/DemoAdScreen.h"
#include "ads/DemoVideoAdsSdk.h"
#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/backends/headless/HeadlessBackend.h"

// An engine with the persistent ad objects, as the first scene makes them, over the demo network:
// enough to drive placements, the bridge and the mediation layer without the rest of the game.
class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override { dataDir = app::MakeTemporaryDataDir(); }
    void TearDown() override {
        engine.reset();
        game::ResetStatics();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Starts the engine; adsJson, when given, is the data directory's ad configuration.
    void Start(const std::string& adsJson = "") {
        if (!adsJson.empty()) engine::files::AtomicWriteFile(dataDir / "ads.json", adsJson);
        game::ResetStatics();
        engine::EngineConfig config;
        config.dataDir = dataDir;
        engine = std::make_unique<engine::Engine>(engine::Platform{nullptr, &audio, nullptr, &host}, config);
        AdMediation::CreatePersistent();
        AndroidAdBridge::CreatePersistent();
        layer = AdMediation::Existing();
        bridge = AndroidAdBridge::Existing();
        ASSERT_TRUE(layer && bridge);
        demo = layer->DemoNetwork();
        video = layer->VideoNetwork();
        ASSERT_TRUE(demo && video);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60);
    }
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
    // What the automation's "ads" command does: the demo network has (or lacks) that kind from now on.
    void SetReady(DemoAdScreen::Kind kind, bool ready) {
        demo->SetFill(kind, ready);
        kind == DemoAdScreen::Kind::Rewarded ? video->ReloadRewarded() : video->ReloadInterstitial();
    }

    std::filesystem::path dataDir;
    engine::headless::RecordingAudio audio;
    engine::headless::RecordingHost host;
    std::unique_ptr<engine::Engine> engine;
    AdMediation* layer = nullptr;
    AndroidAdBridge* bridge = nullptr;
    DemoVideoAdsSdk* demo = nullptr;
    CustomVideoAds* video = nullptr;
};
