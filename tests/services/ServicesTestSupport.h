#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Game.h"
#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/backends/headless/HeadlessBackend.h"

// A bare engine with a private data folder and the headless host and network, with the game's
// statics reset around each test: enough for the foundation services without any scene.
namespace servicestest {

constexpr float FRAME = 1.0f / 60.0f;

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = app::MakeTemporaryDataDir();
        Start();
    }
    void TearDown() override {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // A fresh engine on the same data folder, as after a restart of the app.
    void Restart() {
        Stop();
        Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(FRAME);
    }
    engine::Engine& E() { return *engine; }
    engine::Component* Host(const std::string& name = "host") {
        return E().CreateNode(name)->AddComponent<engine::Component>();
    }

    std::filesystem::path dataDir;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    std::unique_ptr<engine::Engine> engine;

  private:
    void Start() {
        game::ResetStatics();
        engine::EngineConfig config;
        config.dataDir = dataDir;
        config.seed = 3;
        engine = std::make_unique<engine::Engine>(engine::Platform{nullptr, nullptr, &http, &host}, config);
    }
    void Stop() {
        game::ResetStatics();
        engine.reset();
    }
};

}  // namespace servicestest
