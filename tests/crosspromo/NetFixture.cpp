/*
 * Sets up and tears down the engine that the network tests share, and makes the icons they serve.
 * SetUp gives each test a new data folder; WriteConfig fills it and StartEngine then builds an
 * engine on it, in that order, since a running engine does not pick up a later file. Managers and
 * tiles can be created only after StartEngine, which registers the tile and makes the canvas.
 * RunUntil and RunFor step the frames that let answers arrive.
 */
#include "NetFixture.h"

#include <stb/stb_image_write.h>

#include <chrono>
#include <thread>

#include "Game.h"
#include "Norvale/CrossManager.h"
#include "Norvale/MoregameItemUi.h"
#include "app/GameSession.h"
#include "engine/Files.h"
#include "engine/Ui.h"
#include "scenes/MoregameTile.h"

void NetFixture::SetUp() {
    ASSERT_TRUE(server.Running());
    dataDir = app::MakeTemporaryDataDir();
}

void NetFixture::TearDown() {
    // The engine goes first, so its nodes are taken down before the statics are cleared and the
    // folder is removed.
    engine.reset();
    game::ResetStatics();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void NetFixture::StartEngine() {
    // Dropped explicitly, because assigning the new engine further down would build it while the
    // old one was still alive on the same client and folder.
    engine.reset();
    game::ResetStatics();
    engine::EngineConfig config;
    config.dataDir = dataDir;
    config.seed = 3;
    engine = std::make_unique<engine::Engine>(engine::Platform{nullptr, nullptr, &http, &host}, config);
    // Must come before CreateTile, which instantiates the tile by its resource name.
    game::scenes::RegisterMoregameTile(engine->resources());
    canvas = engine->CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
}

void NetFixture::WriteConfig(const nlohmann::json& config) {
    // A failed assertion leaves only this function; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(engine::files::AtomicWriteFile(dataDir / "network.json", config.dump()));
}

nlohmann::json NetFixture::ServerConfig() const {
    return {{"spreadsheetUrl", server.Url()},
            {"storeUrl", server.Url()},
            {"geolocationUrl", server.Url()},
            {"crossPromotion", {{"sheetId", "SHEET"}, {"gridId", "7"}}}};
}

Norvale::CrossManager* NetFixture::CreateManager() {
    return engine->CreateNode("CrossManager")->AddComponent<Norvale::CrossManager>();
}

Norvale::MoregameItemUi* NetFixture::CreateTile() {
    engine::Node* tile = engine->resources().Instantiate("Norvale/MoregameItemSmall", canvas);
    return tile ? tile->GetComponent<Norvale::MoregameItemUi>() : nullptr;
}

bool NetFixture::RunUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // The deadline is in wall time, while each frame always advances the game by 1/60 s,
        // however long it really took.
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine->Frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void NetFixture::RunFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.5 s gives 30 frames and 0.1 s gives 6.
    for (int frame = 0; frame < int(seconds * 60.0 + 0.5); ++frame) {
        engine->Frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string MakePng(int width, int height, uint32_t rgba) {
    // Each pixel is one 32-bit value. On a little-endian machine the default 0xFF3366CC lies in
    // memory as CC 66 33 FF, that is red, green, blue and alpha, the order the PNG writer expects.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), rgba);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::string HostilePpm() {
    // The header takes 11 bytes, leaving 67 for pixels. A maximum above 255 means two bytes a
    // sample, so 7 by 5 pixels would need 7 * 5 * 3 * 2 = 210, and the data ends early.
    std::string ppm = "P6\n7 5\n552\n";
    for (int i = 0; ppm.size() < 78; ++i) ppm += char((i * 37) & 0xff);
    return ppm;
}

std::string HostileJpeg() {
    // The length is passed explicitly because the text contains zero bytes; without it the string
    // would end at the first one.
    return std::string("\xff\xff\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 23) +
           std::string(200, '\xff');
}

std::filesystem::path NetFixture::CacheFile(const std::string& fileId) const {
    return dataDir / Norvale::CrossManager::CacheFileName(fileId);
}
