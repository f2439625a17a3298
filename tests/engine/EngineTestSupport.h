/*
 * Common ground for the engine tests: a fixture that owns one engine and steps it by hand, a
 * component that logs the hooks it receives, and a temporary folder. A test attaches Recorders
 * that point at the fixture's journal, calls Frames, and compares the journal's order with what it
 * expects. No time passes in the engine except through those calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"

// A bare engine on no backend, stepped at 60 frames a second: the fixture of the engine's own
// tests. Recorder components write their hooks into one shared journal.
namespace enginetest {

constexpr float FRAME = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    // Config is called here and not in a constructor, so a derived fixture's override takes
    // effect.
    void SetUp() override { engine = std::make_unique<engine::Engine>(engine::Platform{}, Config()); }
    // Members are destroyed in reverse order, which would free the journal before the engine.
    // Resetting the engine first keeps the journal alive for any hook that runs during shutdown.
    void TearDown() override { engine.reset(); }
    virtual engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.seed = 42;
        return config;
    }
    engine::Engine& E() { return *engine; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(FRAME);
    }
    engine::Node* Root(const std::string& name = "Root") { return engine->CreateNode(name); }

    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> journal;
};

// Writes "<tag>:<Hook>" for every hook it receives.
class Recorder : public engine::Component {
public:
    // The journal is borrowed, so it must outlive the component.
    Recorder(std::vector<std::string>* journal_, std::string tag_) : journal(journal_), tag(std::move(tag_)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (recordUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (recordUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "FocusLost"); }
    void OnApplicationQuit() override { Note("Quit"); }

    // Turn off to keep the two per-frame hooks from flooding the journal when only the lifecycle
    // matters.
    bool recordUpdates = true;

private:
    void Note(const char* hook) { journal->push_back(tag + ":" + hook); }
    std::vector<std::string>* journal;
    std::string tag;
};

// A private folder, removed with everything in it when the test ends.
class TempDir {
public:
    // mkdtemp fills in the X's inside the string's own buffer, so pattern holds the real name
    // afterwards. On failure path stays empty, which users must check.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "timberfit-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

inline void ExpectNear(engine::Vec2 actual, engine::Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace enginetest
