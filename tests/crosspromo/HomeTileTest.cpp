/*
 * Runs the whole game without a window and follows the promotion tile from the configured sheet to
 * the opened store page. Launch starts a session on a temporary data folder, so a test that wants
 * a tile serves its sheet and picture and writes network.json beforehand. Frames then carry the
 * downloads forward, while taps and scene changes go in as JSON commands through the automation
 * driver. Results are read from the scene tree, the server's request counts and the recording
 * host. With no configuration the request counter must stay at zero.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NetFixture.h"
#include "Norvale/CrossManager.h"
#include "app/Automation.h"
#include "app/GameSession.h"
#include "engine/Files.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl/SdlHttp.h"
#include "support/LocalServer.h"

// The promotion tile on the real home screen, through the real libcurl client: silent on a
// default install, showing a game from a configured sheet, and opening its store page on a tap.
namespace {

// Counts what the game asks of the network before handing it on.
class CountingHttp : public engine::IHttp {
  public:
    // Keeps only a reference, so the wrapped client must outlive this object.
    explicit CountingHttp(engine::IHttp& inner_) : inner(inner_) {}
    void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
             std::function<void(const engine::HttpResponse&)> done) override {
        // Counted when asked, whatever becomes of the request, so even one that fails at once
        // shows up.
        ++gets;
        inner.Get(url, timeoutSeconds, maxBytes, std::move(done));
    }
    void Poll() override { inner.Poll(); }
    int gets = 0;

  private:
    engine::IHttp& inner;
};

class HomeTile : public ::testing::Test {
  protected:
    void SetUp() override { dataDir = app::MakeTemporaryDataDir(); }
    void TearDown() override {
        // The driver was built on the session and goes first; the session goes before its data
        // folder is deleted.
        driver.reset();
        session.reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up does not fail the
        // test.
        std::filesystem::remove_all(dataDir, ec);
    }
    void Launch() {
        app::LaunchOptions options;
        options.headless = true;
        // A fixed seed and date keep the home screen the same from run to run.
        options.seed = 5;
        options.date = "2026-12-23";
        session = std::make_unique<app::GameSession>(engine::Platform{nullptr, &audio, &http, &host}, options,
                                                     dataDir);
        driver = std::make_unique<app::AutomationDriver>(*session);
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 6.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            session->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Find passes over inactive nodes, so null means that the icon is hidden or does not exist.
    engine::Node* Icon() { return session->Engine().Find("moregameBtn"); }
    // A scene change under way (its curtain takes the taps).
    bool Curtain() { return driver->Handle(R"({"cmd":"state"})").value("curtain", true); }

    // The order matters: members are built from top to bottom and destroyed in reverse. The
    // wrapper needs the libcurl client first, and the session and driver must go before the
    // client, host and audio that they use.
    LocalServer server;
    engine::sdl::SdlHttp curl;
    CountingHttp http{curl};
    engine::headless::RecordingHost host;
    engine::headless::RecordingAudio audio;
    std::filesystem::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<app::AutomationDriver> driver;
};

TEST_F(HomeTile, ADefaultInstallShowsNothingAndAsksNothing) {
    Launch();
    engine::Engine& e = session->Engine();
    // The tile itself is in the scene even without a configuration, so the checks below test that
    // it stays hidden, not that it was left out.
    ASSERT_NE(e.Find("MoregameItemSmall"), nullptr);
    // 300 frames, to catch a request that is made only some time after the start.
    for (int i = 0; i < 5 * 60; ++i) session->Frame();
    EXPECT_EQ(http.gets, 0);
    // The icon and its plate stay inactive: nothing drawn, nothing to tap.
    EXPECT_EQ(Icon(), nullptr);
    EXPECT_EQ(e.Find("moregameFrame"), nullptr);
    ASSERT_NE(Norvale::CrossManager::Ins(), nullptr);
    EXPECT_FALSE(Norvale::CrossManager::Ins()->IsMoregameLoaded());
}

TEST_F(HomeTile, TheHomeCanvasFollowsTheScreensAspect) {
    Launch();
    const engine::Node* canvas = session->Engine().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // The headless screen is 1080 by 1920: r = 16/9, so t = r - 1.
    EXPECT_NEAR(canvas->GetComponent<engine::Canvas>()->matchWidthOrHeight, 1920.0f / 1080.0f - 1.0f, 1e-4f);
}

TEST_F(HomeTile, AConfiguredSheetPutsAGameOnTheHomeScreen) {
    // One game in the sheet: its small picture is given and switched on with TRUE, while the full
    // one is empty and FALSE. The rows end in CRLF, and the condition column is left empty.
    server.Serve(Norvale::CrossManager::SHEET_PATH,
                 {200, "name,package,small,viewSmall,full,viewFull,condition\r\nOak,com.example.oak," +
                           server.Url() + "/oak.png,TRUE,,FALSE,\r\n"});
    server.Serve("/oak.png", {200, MakePng(96, 96), "image/png"});
    nlohmann::json config = {{"spreadsheetUrl", server.Url()},
                             {"storeUrl", server.Url()},
                             {"crossPromotion", {{"sheetId", "HOME"}}}};
    ASSERT_TRUE(engine::files::AtomicWriteFile(dataDir / "network.json", config.dump()));
    Launch();
    // The icon shows only after two downloads in turn, since the address of the picture comes from
    // the sheet.
    ASSERT_TRUE(RunUntil([&] { return Icon() != nullptr; }));
    EXPECT_NE(session->Engine().Find("moregameFrame"), nullptr);

    EXPECT_TRUE(driver->Handle(R"({"cmd":"click","name":"moregameBtn"})").value("ok", false));
    // Ends the test here when nothing was opened, as the next line reads the first entry.
    ASSERT_EQ(host.openedUrls.size(), 1u);
    EXPECT_EQ(host.openedUrls[0], server.Url() + "/store/apps/details?id=com.example.oak");

    // Back on the home screen later, the same manager serves the new tile without asking again.
    EXPECT_TRUE(driver->Handle(R"({"cmd":"load_scene","name":"Main"})").value("ok", false));
    // The old tile must be seen to go first. Without this wait the next one could be met at once
    // by the icon of the scene being left.
    ASSERT_TRUE(RunUntil([&] { return session->Engine().Find("moregameBtn") == nullptr; }, 3.0));
    // The curtain must be up as well, or it would swallow the tap on the close button further
    // down.
    ASSERT_TRUE(RunUntil([&] { return Icon() != nullptr && !Curtain(); }));
    EXPECT_EQ(server.CountPath(Norvale::CrossManager::SHEET_PATH), 1);
    EXPECT_EQ(server.CountPath("/oak.png"), 1);

    EXPECT_TRUE(driver->Handle(R"({"cmd":"click","name":"moregameCloseBtn"})").value("ok", false));
    EXPECT_EQ(Icon(), nullptr);
    // Closing takes away the whole tile, not only its icon.
    EXPECT_EQ(session->Engine().Find("MoregameItemSmall"), nullptr);
}

// Back from a classic game the banner stays on the home screen, at the bottom where the tile
// rests: the tile then stands beside the day's stars, clear of the banner and of every button.
TEST_F(HomeTile, TheTileStandsClearOfTheBannerKeptFromAClassicGame) {
    server.Serve(Norvale::CrossManager::SHEET_PATH,
                 {200, "name,package,small,viewSmall,full,viewFull,condition\r\nOak,com.example.oak," +
                           server.Url() + "/oak.png,TRUE,,FALSE,\r\n"});
    server.Serve("/oak.png", {200, MakePng(96, 96), "image/png"});
    // No store address is set, because this test never taps the tile.
    nlohmann::json config = {{"spreadsheetUrl", server.Url()}, {"crossPromotion", {{"sheetId", "HOME"}}}};
    ASSERT_TRUE(engine::files::AtomicWriteFile(dataDir / "network.json", config.dump()));
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Icon() != nullptr; }));
    // Flattens the node tree into the things that must not cover each other: every node that
    // reports an interactable state, and the banner, which is picked by name.
    const auto rects = [&] {
        std::vector<std::pair<std::string, std::array<float, 4>>> out;  // name, left bottom right top
        // Held in a std::function because the lambda calls itself for the children, which a plain
        // auto lambda cannot do by name.
        const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& list) {
            for (const auto& n : list) {
                if (n.contains("interactable") || n["name"] == "DemoBanner") {
                    const auto& r = n["rect"];
                    // The rectangle comes as centre and size with y upwards, so half the size on
                    // each side gives the edges. A tile 164 high centred on -820 has its bottom at
                    // -902, the value checked below.
                    const float x = r[0], y = r[1], w = r[2], h = r[3];
                    out.push_back({n["name"], {x - w / 2, y - h / 2, x + w / 2, y + h / 2}});
                }
                walk(n["children"]);
            }
        };
        walk(driver->Handle(R"({"cmd":"nodes"})")["nodes"]);
        return out;
    };
    const auto find = [](const auto& list, const std::string& name) {
        for (const auto& [n, r] : list) {
            if (n == name) return r;
        }
        // ADD_FAILURE does not leave the function, so a rectangle of zeros is returned and the
        // test runs on, already marked as failed.
        ADD_FAILURE() << "no " << name;
        return std::array<float, 4>{};
    };
    EXPECT_FLOAT_EQ(find(rects(), "moregameBtn")[1], -820.0f - 82.0f);  // at rest without a banner

    EXPECT_TRUE(driver->Handle(R"({"cmd":"click","name":"startButton"})").value("ok", false));
    // The scene's name alone is not enough: the curtain may still be closed when the new scene is
    // already active.
    ASSERT_TRUE(RunUntil([&] { return session->Engine().ActiveScene() == "MainGame" && !Curtain(); }));
    EXPECT_TRUE(driver->Handle(R"({"cmd":"load_scene","name":"Main"})").value("ok", false));
    ASSERT_TRUE(RunUntil([&] { return session->Engine().ActiveScene() == "Main" && Icon() && !Curtain(); }));
    // One snapshot serves all the comparisons, so every rectangle belongs to the same moment.
    const auto shown = rects();
    const auto banner = find(shown, "DemoBanner");
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& [a, ra] = shown[i];
        // The canvas is 1080 by 1920 around the origin, so its edges lie at 540 and 960 either
        // way; half a unit is allowed for rounding.
        EXPECT_TRUE(ra[0] >= -540.5f && ra[1] >= -960.5f && ra[2] <= 540.5f && ra[3] <= 960.5f) << a;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const auto& [b, rb] = shown[j];
            // Each pair is visited once, in tree order, so the exception has to cover both orders.
            if ((a == "moregameBtn" && b == "moregameCloseBtn") || (b == "moregameBtn" && a == "moregameCloseBtn"))
                continue;  // the close button sits on the tile's corner
            // Two rectangles overlap only if they do so on both axes by more than half a unit.
            // With one ending at x = 100.3 and the next starting at 100, 100 < 99.8 is false, so
            // they count as merely touching.
            const bool overlap = ra[0] < rb[2] - 0.5f && rb[0] < ra[2] - 0.5f && ra[1] < rb[3] - 0.5f &&
                                 rb[1] < ra[3] - 0.5f;
            EXPECT_FALSE(overlap) << a << " overlaps " << b;
        }
    }
    // Compares the tile's bottom edge with the banner's top edge.
    EXPECT_GT(find(shown, "moregameBtn")[1], banner[3]);
}

}  // namespace
