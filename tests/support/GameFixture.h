#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessBackend.h"

// A fresh install of the real game on the headless backend, in a private data folder, with the
// automation driver at hand: the fixture that scene tests build on.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (or restarts, keeping the data folder) the game as a player would.
    void Launch(const std::string& testConfig = "", const std::string& date = "2026-12-23", uint64_t seed = 7);
    void Shutdown();

    engine::Engine& E() { return session->Engine(); }
    // One automation command; fails the test when the answer is not ok unless allowFailure.
    nlohmann::json Cmd(const nlohmann::json& request, bool allowFailure = false);
    nlohmann::json State() { return Cmd({{"cmd", "state"}}); }
    void Step(float seconds) { Cmd({{"cmd", "step"}, {"seconds", seconds}}); }
    void Frames(int n) { Cmd({{"cmd", "frames"}, {"n", n}}); }
    bool Click(const std::string& name) { return Cmd({{"cmd", "click"}, {"name", name}}, true)["ok"].get<bool>(); }
    void LoadScene(const std::string& name, float settle = 1.5f);

    std::filesystem::path dataDir;
    bool backgroundLoading = false;  // as the windowed game starts
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<app::AutomationDriver> driver;
};
