#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl/SdlHttp.h"
#include "support/LocalServer.h"

namespace Norvale {
class CrossManager;
class MoregameItemUi;
}  // namespace Norvale

// A PNG of one colour, as an icon server would send it.
std::string MakePng(int width, int height, uint32_t rgba = 0xFF3366CCu);
// Icons that are not PNG: the 78-byte 16-bit PPM (7 by 5, maximum 552) that crashed the decoder
// once taken, and the start of a JPEG behind fill bytes.
std::string HostilePpm();
std::string HostileJpeg();

// An engine on the real libcurl client talking to a LocalServer, with a private data folder and a
// recording host: the bed of the cross-promotion and country-lookup tests.
class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh engine (the game's statics reset) on the data folder; its root canvas is `canvas`.
    void StartEngine();
    // Writes network.json into the data folder (read by the next engine).
    void WriteConfig(const nlohmann::json& config);
    // The configuration that points every service at the local server with sheet "SHEET".
    nlohmann::json ServerConfig() const;
    // A manager as the home screen makes it, and a small tile under the canvas.
    Norvale::CrossManager* CreateManager();
    Norvale::MoregameItemUi* CreateTile();

    // Runs frames (1/60 s of game time each) until done() holds or `seconds` of wall time pass.
    // Generous: it returns as soon as done holds, and a loaded or sanitised build is slow.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20.0);
    // Runs frames for `seconds` of game time, pausing a little each frame for the network.
    void RunFor(double seconds);

    std::filesystem::path CacheFile(const std::string& fileId) const;

    LocalServer server;
    engine::sdl::SdlHttp http;
    engine::headless::RecordingHost host;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> engine;
    engine::Node* canvas = nullptr;
};
