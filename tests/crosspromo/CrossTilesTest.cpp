/*
 * Checks promotion tiles end to end: the local server supplies a sheet and its icons, the manager
 * hands an entry to a tile when the tile becomes active, and the tile shows itself once its icon
 * is decoded. An entry held by one tile is withheld from others until that tile is closed or
 * deactivated. Icons pass through cache files that survive an engine restart, so tests remove,
 * damage or compare those files to tell a cached icon from a downloaded one.
 */
#include <string>
#include <vector>

#include "NetFixture.h"
#include "Norvale/CrossManager.h"
#include "Norvale/IconTexture.h"
#include "Norvale/MoregameItemUi.h"
#include "engine/Files.h"
#include "engine/Node.h"
#include "engine/Ui.h"

// Promotion tiles on a loaded sheet: which entry each tile gets, the condition gate, installed
// games, the icon download and its cache, and what a tap opens.
namespace {

using Norvale::CrossManager;
using Norvale::MoregameItemUi;

// The rows built in these tests follow this column order, with the full icon link left empty and
// viewFull false.
const std::string TILE_SHEET_HEADER = "name,package,small,viewSmall,full,viewFull,condition";

class CrossTiles : public NetFixture {
  protected:
    // Serves a sheet of small-tile games (with their icons) and waits until the manager has it.
    CrossManager* LoadGames(const std::vector<std::string>& packages, const std::string& condition = "",
                            nlohmann::json config = nullptr) {
        std::string csv = TILE_SHEET_HEADER;
        for (const std::string& package : packages) {
            // The package doubles as the game's name. The condition is the same for all rows.
            csv += "\n" + package + "," + package + "," + server.Url() + "/icon/" + package +
                   ".png,true,,false," + condition;
            server.Serve("/icon/" + package + ".png", {200, MakePng(64, 48), "image/png"});
        }
        server.Serve(CrossManager::SHEET_PATH, {200, csv});
        // A null config selects the fixture's default one; a test that needs the gate passes its
        // own.
        WriteConfig(config.is_null() ? ServerConfig() : config);
        StartEngine();
        CrossManager* manager = CreateManager();
        EXPECT_TRUE(RunUntil([&] { return manager->IsMoregameLoaded(); }));
        // The pre-cached icons are on disk before the tiles ask.
        EXPECT_TRUE(RunUntil([&] {
            for (const std::string& package : packages)
                if (!engine::files::Exists(CacheFile("small_" + package))) return false;
            return true;
        }));
        return manager;
    }
    // An empty string means that the tile holds no entry.
    static std::string Shown(const MoregameItemUi* tile) { return tile->Infor ? tile->Infor->package : ""; }
    // All three are needed: a tile can hold an entry while its icon is still loading or has
    // failed, and then the view stays inactive.
    static bool IconShown(const MoregameItemUi* tile) {
        return tile->IconView && tile->IconView->ActiveInHierarchy() &&
               tile->IconView->GetComponent<engine::RawImage>()->texture;
    }
    // A tile becoming active again asks the manager anew.
    void Reactivate(MoregameItemUi* tile) {
        // The entry is requested on activation, so both calls are needed even when the tile is
        // already active.
        tile->node->SetActive(false);
        tile->node->SetActive(true);
        RunFor(0.1);
    }
};

// With two games and three tiles the third gets nothing. Closing the first tile clears isUsedSmall
// on entry 0, and the third tile then receives com.example.a when it asks again.
TEST_F(CrossTiles, TwoSmallTilesShowTwoGamesAndAClosedTileFreesItsGame) {
    CrossManager* manager = LoadGames({"com.example.a", "com.example.b"});
    MoregameItemUi* first = CreateTile();
    MoregameItemUi* second = CreateTile();
    ASSERT_TRUE(RunUntil([&] { return IconShown(first) && IconShown(second); }));
    EXPECT_EQ(Shown(first), "com.example.a");
    EXPECT_EQ(Shown(second), "com.example.b");
    MoregameItemUi* third = CreateTile();
    RunFor(0.2);
    EXPECT_EQ(Shown(third), "");
    EXPECT_FALSE(third->IconView->ActiveInHierarchy());

    first->closeButton->onClick.Invoke();
    EXPECT_FALSE(first->node->ActiveInHierarchy());
    EXPECT_FALSE(manager->MoregameInfors.Moregames[0].isUsedSmall);
    Reactivate(third);
    ASSERT_TRUE(RunUntil([&] { return IconShown(third); }));
    EXPECT_EQ(Shown(third), "com.example.a");
}

// Only com.example.b can be offered, so the second tile stays empty although nobody has taken
// com.example.a.
TEST_F(CrossTiles, AnInstalledGameIsNeverOffered) {
    host.installedApps = {"com.example.a"};
    LoadGames({"com.example.a", "com.example.b"});
    MoregameItemUi* first = CreateTile();
    MoregameItemUi* second = CreateTile();
    ASSERT_TRUE(RunUntil([&] { return IconShown(first); }));
    RunFor(0.2);
    EXPECT_EQ(Shown(first), "com.example.b");
    EXPECT_EQ(Shown(second), "");
}

// The sheet demands 3. With PlayedGames at 2 the tile gets nothing; SetCondition(3) stores 3 under
// the configured key, and the next request succeeds.
TEST_F(CrossTiles, TheConditionGateOpensWithSetCondition) {
    nlohmann::json config = ServerConfig();
    config["crossPromotion"]["checkCondition"] = true;
    config["crossPromotion"]["conditionKey"] = "PlayedGames";
    CrossManager* manager = LoadGames({"com.example.a"}, "3", config);
    ASSERT_TRUE(manager->isCheckCondition);
    engine->settings().SetInt("PlayedGames", 2);
    MoregameItemUi* tile = CreateTile();
    RunFor(0.3);
    EXPECT_EQ(Shown(tile), "");
    EXPECT_FALSE(tile->IconView->ActiveInHierarchy());

    manager->SetCondition(3);
    EXPECT_EQ(engine->settings().GetInt("PlayedGames"), 3);
    // Opening the gate alone is not relied on to fill the tile; it has to ask again.
    Reactivate(tile);
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    EXPECT_EQ(Shown(tile), "com.example.a");
}

// The tile first asks when there is no list yet. The sheet is requested after about one second,
// yet the tile is still empty at 1.9 seconds because its own repeat comes only at two.
TEST_F(CrossTiles, ATileMadeBeforeTheSheetAsksAgainTwoSecondsLater) {
    server.Serve(CrossManager::SHEET_PATH,
                 {200, TILE_SHEET_HEADER + "\nA,com.example.a," + server.Url() + "/a.png,true,,false,"});
    server.Serve("/a.png", {200, MakePng(32, 32), "image/png"});
    WriteConfig(ServerConfig());
    StartEngine();
    CreateManager();
    MoregameItemUi* tile = CreateTile();
    RunFor(1.9);
    EXPECT_EQ(Shown(tile), "");
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    EXPECT_EQ(Shown(tile), "com.example.a");
}

TEST_F(CrossTiles, AnIconIsDownloadedOnceThenReadFromItsCacheFile) {
    LoadGames({"com.example.a"});
    const std::string iconPath = "/icon/com.example.a.png";
    // The manager's early fetch has already made this request; no tile exists yet.
    EXPECT_EQ(server.CountPath(iconPath), 1);
    const auto cached = engine::files::ReadFile(CacheFile("small_com.example.a"));
    ASSERT_TRUE(cached);
    // The cache holds the bytes exactly as served, not a re-encoded image.
    EXPECT_EQ(*cached, MakePng(64, 48));

    // The next run finds the file and asks the server for the sheet only.
    server.Serve(iconPath, {404, ""});
    // Restarting the engine stands for a new run of the game over the same data folder. The icon
    // address now answers 404, so a picture can come only from the file.
    StartEngine();
    CrossManager* manager = CreateManager();
    ASSERT_TRUE(RunUntil([&] { return manager->IsMoregameLoaded(); }));
    MoregameItemUi* tile = CreateTile();
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    const auto& texture = tile->IconView->GetComponent<engine::RawImage>()->texture;
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->height, 48);
    // Leaves time for a stray request to arrive before the count is checked.
    RunFor(0.3);
    EXPECT_EQ(server.CountPath(iconPath), 1);
}

// The damage is done after the manager has cached the good icon and before the tile reads it. The
// tile must then fetch the icon once more and leave the good bytes on disk.
TEST_F(CrossTiles, ADamagedCacheFileIsReplacedByTheIconFetchedAgain) {
    const std::string png = MakePng(64, 48);
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"truncated", png.substr(0, png.size() / 2)},
        {"a 16-bit PPM", HostilePpm()},
        {"a JPEG", HostileJpeg()},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // The previous case ended with a good file here. Without removing it, LoadGames would find
        // it and return without a fresh download.
        std::filesystem::remove(CacheFile("small_com.example.a"));
        LoadGames({"com.example.a"});
        // Taken after the early fetch, so the one extra request counted below belongs to the tile.
        const int fetched = server.CountPath("/icon/com.example.a.png");
        ASSERT_TRUE(engine::files::AtomicWriteFile(CacheFile("small_com.example.a"), bytes));
        MoregameItemUi* tile = CreateTile();
        ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
        EXPECT_EQ(server.CountPath("/icon/com.example.a.png"), fetched + 1);
        EXPECT_EQ(*engine::files::ReadFile(CacheFile("small_com.example.a")), png);
    }
}

// LoadGames cannot be used, since it waits for a cache file that must never appear here. The tile
// still receives the entry; only its icon stays hidden.
TEST_F(CrossTiles, ABadIconLeavesTheTileHiddenAndCachesNothing) {
    struct IconCase {
        const char* name;
        LocalServer::Answer answer;
    };
    // The 404 carries a valid PNG, so the status alone must rule it out. The wide image is one
    // pixel over MAX_SIDE, and the oversized body is 4194305 bytes, one more than 4 MiB.
    const std::vector<IconCase> cases = {
        {"not found", {404, MakePng(8, 8), "image/png"}},
        {"not an image", {200, "<html>sorry</html>", "text/html"}},
        {"too wide", {200, MakePng(Norvale::IconTexture::MAX_SIDE + 1, 2), "image/png"}},
        {"a 16-bit PPM", {200, HostilePpm(), "image/x-portable-pixmap"}},
        {"a JPEG", {200, HostileJpeg(), "image/jpeg"}},
        {"too many bytes", {200, std::string((4u << 20) + 1, 'x'), "image/png"}},
        {"too slow", {200, MakePng(8, 8), "image/png", 1.5}},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(CacheFile("small_com.example.bad"));
        server.Serve(CrossManager::SHEET_PATH,
                     {200, TILE_SHEET_HEADER + "\nX,com.example.bad," + server.Url() + "/bad.png,true,,false,"});
        server.Serve("/bad.png", c.answer);
        WriteConfig(ServerConfig());
        StartEngine();
        CrossManager* manager = CreateManager();
        // Set before the sheet arrives, so that the early icon fetch is bound by it too. The slow
        // answer takes 1.5 seconds, well past this limit.
        manager->iconTimeoutSeconds = 0.4f;
        ASSERT_TRUE(RunUntil([&] { return manager->IsMoregameLoaded(); }));
        MoregameItemUi* tile = CreateTile();
        // Waiting for the entry as well matters: before the tile has one, an idle client would say
        // nothing about the icon.
        ASSERT_TRUE(RunUntil([&] { return tile->Infor.has_value() && http.InFlight() == 0; }));
        RunFor(0.1);
        EXPECT_FALSE(tile->IconView->ActiveInHierarchy());
        EXPECT_FALSE(engine::files::Exists(CacheFile("small_com.example.bad")));
    }
}

TEST_F(CrossTiles, TappingATileOpensItsStorePage) {
    LoadGames({"com.example.a"});
    MoregameItemUi* tile = CreateTile();
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    tile->button->onClick.Invoke();
    ASSERT_EQ(host.openedUrls.size(), 1u);
    // The store's base address comes from the configuration and here leads to the local server;
    // the package becomes the id parameter.
    EXPECT_EQ(host.openedUrls[0], server.Url() + "/store/apps/details?id=com.example.a");
}

// The two icons are told apart by width: the late one for com.example.a is 10 pixels wide, the
// cached one for com.example.b is 64.
TEST_F(CrossTiles, ALateIconOfAnEarlierGameIsNotShown) {
    CrossManager* manager = LoadGames({"com.example.a", "com.example.b"});
    MoregameItemUi* tile = CreateTile();
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    // The tile goes away and comes back while the first game's icon is still on its way.
    std::filesystem::remove(CacheFile("small_com.example.a"));
    server.Serve("/icon/com.example.a.png", {200, MakePng(10, 10), "image/png", 1.0});
    tile->node->SetActive(false);
    tile->node->SetActive(true);
    // No frame has run since the tile came back, so the entry is assigned during activation
    // itself.
    EXPECT_EQ(Shown(tile), "com.example.a");
    // Takes the first game out of the choice, so the next activation moves on to com.example.b
    // while the first icon is still under way.
    manager->MoregameInfors.Moregames[0].viewSmall = false;
    tile->node->SetActive(false);
    tile->node->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return IconShown(tile); }));
    EXPECT_EQ(Shown(tile), "com.example.b");
    // The late answer must have arrived in full before the width is checked, otherwise the test
    // would pass without trying the case.
    ASSERT_TRUE(RunUntil([&] { return server.Waiting() == 0 && http.InFlight() == 0; }));
    RunFor(0.1);
    EXPECT_EQ(tile->IconView->GetComponent<engine::RawImage>()->texture->width, 64);
}

}  // namespace
