/*
 * Drives the cross-promotion manager against a local HTTP server and checks what ends up in its
 * list of games. A case serves an answer, writes the configuration, starts the engine and only
 * then creates the manager, which requests the sheet about a second later; frames are then run
 * until the answer has been handled. The server and its request counts outlive each engine
 * restart, so looped cases compare against a running count. Separate tests cover how the
 * configuration file's base address is read and how icon cache files are named.
 */
#include <string>
#include <vector>

#include "NetFixture.h"
#include "Norvale/CrossManager.h"
#include "platform/NetworkConfig.h"

// The published sheet as the manager reads it over HTTP: its CSV rules, the rows it refuses and
// the failures that must leave the list empty.
namespace {

using Norvale::CrossManager;

class CrossSheet : public NetFixture {
  protected:
    // Serves `csv` as the sheet, starts a manager and waits for its answer to be handled.
    CrossManager* LoadSheet(const LocalServer::Answer& answer, float timeoutSeconds = 10.0f) {
        // The answer and the configuration must be in place before the manager exists. The timeout
        // can still be set after creation, because the request goes out about a second later.
        server.Serve(CrossManager::SHEET_PATH, answer);
        WriteConfig(ServerConfig());
        StartEngine();
        CrossManager* manager = CreateManager();
        manager->sheetTimeoutSeconds = timeoutSeconds;
        // Requests of earlier cases stay counted, so the wait is for one more than the count so
        // far. With two sheets already served, for example, it waits for the third.
        const int asked = server.CountPath(CrossManager::SHEET_PATH) + 1;
        EXPECT_TRUE(RunUntil(
            [&] { return server.CountPath(CrossManager::SHEET_PATH) == asked && http.InFlight() == 0; }));
        // The transfer being over does not mean the manager has acted on it, so a few more frames
        // are run.
        RunFor(0.1);
        return manager;
    }
    std::string Row(const std::string& package, const std::string& viewSmall, const std::string& viewFull,
                    const std::string& condition = "") const {
        // Fields follow the column order of HEADER. Both icon links lead to the local server, with
        // the package in the path so that each download can be counted by itself. An empty
        // condition still leaves the comma before it, which keeps the row at seven fields.
        return "Game," + package + "," + server.Url() + "/s_" + package + ".png," + viewSmall + "," +
               server.Url() + "/f_" + package + ".png," + viewFull + "," + condition;
    }
};

// Rows are matched to these columns by position, and this line itself never becomes an entry.
const std::string HEADER = "name,package,small,viewSmall,full,viewFull,condition";

// Pins the timing from both sides: nothing is sent after 0.9 seconds, and exactly one request has
// gone out once the list is loaded. The header-only sheet has no icons to fetch, so the total
// request count can be checked too.
TEST_F(CrossSheet, RequestsTheSheetOnceASecondAfterCreation) {
    server.Serve(CrossManager::SHEET_PATH, {200, HEADER + "\n"});
    WriteConfig(ServerConfig());
    StartEngine();
    CrossManager* manager = CreateManager();
    RunFor(0.9);
    EXPECT_EQ(server.CountPath(CrossManager::SHEET_PATH), 0);
    ASSERT_TRUE(RunUntil([&] { return manager->IsMoregameLoaded(); }));
    EXPECT_TRUE(manager->IsLoadingGoogleSheet);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "/spreadsheet/ccc?key=SHEET&usp=sharing&output=csv&id=KEY&gid=7");
    // A second manager (the home screen built again) gives way to the live one and asks nothing.
    engine->CreateNode("CrossManager")->AddComponent<CrossManager>();
    // Longer than the one-second delay, so a request from the second manager would have shown up
    // by now.
    RunFor(1.5);
    EXPECT_EQ(CrossManager::Ins(), manager);
    EXPECT_EQ(server.CountPath(CrossManager::SHEET_PATH), 1);
}

// What one accepted row must turn into; rows that are refused have no Entry.
struct Entry {
    std::string package;
    bool viewSmall;
    bool viewFull;
};

// One sheet and its expected result. An empty string among the lines yields a blank line, or a
// final line break when it comes last.
struct SheetCase {
    const char* name;
    std::vector<std::string> lines;  // joined by "\n"; "{url}" stands for the server's address
    std::vector<Entry> entries;
    int valueCondition;
};

// Conditions show the rules best: rows carrying 3, then 5, then nothing leave valueCondition at 5.
// A six-field row or the condition "many" drops just that row, while " 4 " is read as 4. Flags are
// true for "true" in any letter case, so "yes" counts as false. The condition 9999999999 does not
// fit a 32-bit int, and its row is dropped without changing the value.
TEST_F(CrossSheet, ReadsRowsByTheCsvRules) {
    const std::vector<SheetCase> cases = {
        {"crlf row with TRUE in capitals",
         {HEADER + "\r", "Wood Quest,com.example.woodquest,{url}/s.png,TRUE,{url}/f.png,false,\r", ""},
         {{"com.example.woodquest", true, false}},
         0},
        {"blank line ends the table",
         {HEADER, "A,com.example.a,{url}/a.png,true,,false,", "", "B,com.example.b,{url}/b.png,true,,false,"},
         {{"com.example.a", true, false}},
         0},
        {"line with an empty first field ends the table",
         {HEADER, "A,com.example.a,,false,{url}/a.png,True,", ",com.example.x,,true,,true,",
          "B,com.example.b,,true,,true,"},
         {{"com.example.a", false, true}},
         0},
        {"last condition wins and an empty one keeps it",
         {HEADER, "A,com.example.a,,true,,false,3", "B,com.example.b,,true,,false,5",
          "C,com.example.c,,true,,false,"},
         {{"com.example.a", true, false}, {"com.example.b", true, false}, {"com.example.c", true, false}},
         5},
        {"short row and bad condition are skipped, the rest is read",
         {HEADER, "A,com.example.a,,true,,false", "B,com.example.b,,true,,false,many",
          "C,com.example.c,,yes,,TrUe, 4 "},
         {{"com.example.c", false, true}},
         4},
        {"hostile identifiers and non-web icon links are refused",
         {HEADER, "A,../../settings,,true,,false,", "B,com.example.b,file:///etc/passwd,true,,false,",
          "C,com.example.c?x=1,,true,,false,", "D,com.example.d,,true,,false,9999999999",
          "E,com.example.e,{url}/e.png,true,{url}/e.png,true,"},
         {{"com.example.e", true, true}},
         0},
        {"header only", {HEADER}, {}, 0},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv;
        for (const std::string& line : c.lines) csv += (csv.empty() ? "" : "\n") + line;
        // Five is the length of "{url}". The search restarts from the beginning each time and ends
        // because the server's address does not contain the marker.
        for (size_t at; (at = csv.find("{url}")) != std::string::npos;) csv.replace(at, 5, server.Url());
        CrossManager* manager = LoadSheet({200, csv});
        // Holds for the header-only sheet as well: an empty but valid answer counts as loaded,
        // unlike a failed one.
        EXPECT_TRUE(manager->IsMoregameLoaded());
        EXPECT_EQ(manager->MoregameInfors.valueCondition, c.valueCondition);
        const auto& games = manager->MoregameInfors.Moregames;
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(games.size(), c.entries.size());
        for (size_t i = 0; i < games.size(); ++i) {
            EXPECT_EQ(games[i].package, c.entries[i].package);
            EXPECT_EQ(games[i].viewSmall, c.entries[i].viewSmall);
            EXPECT_EQ(games[i].viewFull, c.entries[i].viewFull);
            // No tile has been created, so no entry may be marked as taken yet.
            EXPECT_FALSE(games[i].isUsedSmall || games[i].isUsedFull);
        }
    }
}

TEST_F(CrossSheet, KeepsTheColumnsOfARow) {
    CrossManager* manager = LoadSheet({200, HEADER + "\n" + Row("com.example.one", "true", "TRUE", "2")});
    ASSERT_EQ(manager->MoregameInfors.Moregames.size(), 1u);
    const auto& entry = manager->MoregameInfors.Moregames[0];
    EXPECT_EQ(entry.smallIconLink, server.Url() + "/s_com.example.one.png");
    EXPECT_EQ(entry.fullIconLink, server.Url() + "/f_com.example.one.png");
    EXPECT_EQ(manager->MoregameInfors.valueCondition, 2);
    // Both icons are fetched ahead of any tile.
    EXPECT_TRUE(RunUntil([&] {
        // Both view flags are true in this row, which is why both links are expected to be
        // requested.
        return server.CountPath("/s_com.example.one.png") == 1 &&
               server.CountPath("/f_com.example.one.png") == 1;
    }));
}

// Each of the 300 rows shows only its small icon, so the most the server may see is one sheet
// request plus one icon per kept entry.
TEST_F(CrossSheet, AHostileSheetStartsABoundedNumberOfDownloads) {
    std::string csv = HEADER;
    for (int i = 0; i < 300; ++i) csv += "\n" + Row("com.example.g" + std::to_string(i), "true", "false");
    CrossManager* manager = LoadSheet({200, csv});
    EXPECT_EQ(manager->MoregameInfors.Moregames.size(), CrossManager::MAX_ENTRIES);
    RunFor(0.5);
    EXPECT_LE(server.Requests().size(), 1 + CrossManager::MAX_ENTRIES);
}

TEST_F(CrossSheet, FailedAnswersLeaveTheListEmpty) {
    std::string garbage;
    // 7919 is odd, so every run of 256 steps yields each byte value once, zero and line breaks
    // included. The data is the same on every run.
    for (int i = 0; i < 5000; ++i) garbage += char((i * 7919) % 256);
    struct FailureCase {
        const char* name;
        LocalServer::Answer answer;
        float timeoutSeconds;
    };
    // The 404 and the slow answer carry a row that would otherwise be accepted, so an empty list
    // shows that the failure itself was honoured. The slow one is held for 1.5 seconds against a
    // timeout of 0.4.
    const std::vector<FailureCase> cases = {
        {"not found", {404, HEADER + "\n" + Row("com.example.a", "true", "true")}, 10.0f},
        {"server error", {500, ""}, 10.0f},
        {"too slow", {200, HEADER + "\n" + Row("com.example.a", "true", "true"), "text/plain", 1.5}, 0.4f},
        {"larger than the cap",
         {200, HEADER + "\n" + std::string(CrossManager::MAX_SHEET_BYTES + 10, 'x')},
         10.0f},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CrossManager* manager = LoadSheet(c.answer, c.timeoutSeconds);
        EXPECT_FALSE(manager->IsMoregameLoaded());
        EXPECT_TRUE(manager->MoregameInfors.Moregames.empty());
    }
    // Kept out of the table because only the empty list is required here, not whether the sheet
    // counts as loaded.
    SCOPED_TRACE("garbage");
    CrossManager* manager = LoadSheet({200, garbage, "application/octet-stream"});
    EXPECT_TRUE(manager->MoregameInfors.Moregames.empty());
}

TEST_F(CrossSheet, ASlowSheetDoesNotHoldTheFrameLoop) {
    server.Serve(CrossManager::SHEET_PATH, {200, HEADER, "text/plain", 1.5});
    WriteConfig(ServerConfig());
    StartEngine();
    CreateManager();
    // Frames are counted only once the server is holding the request; before that there would be
    // nothing to block on.
    ASSERT_TRUE(RunUntil([&] { return server.Waiting() == 1; }));
    const long before = engine->FrameCount();
    for (int i = 0; i < 30; ++i) engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(engine->FrameCount(), before + 30);
    // The answer is still pending after the 30 frames, so none of them waited for it.
    EXPECT_EQ(server.Waiting(), 1);
}

TEST_F(CrossSheet, NothingConfiguredAsksNothing) {
    struct ConfigCase {
        const char* name;
        nlohmann::json config;
    };
    // Each variant spoils a single field of a configuration that otherwise works, so the silence
    // can be put down to that field.
    nlohmann::json noSheet = ServerConfig();
    noSheet["crossPromotion"].erase("sheetId");
    nlohmann::json noService = ServerConfig();
    noService.erase("spreadsheetUrl");
    nlohmann::json badType = ServerConfig();
    badType["crossPromotion"]["gridId"] = 7;
    nlohmann::json localFile = ServerConfig();
    localFile["spreadsheetUrl"] = "file:///etc";
    const std::vector<ConfigCase> cases = {
        {"no file", nullptr},          {"no sheet id", noSheet},         {"no service", noService},
        {"a mistyped field", badType}, {"a non-web address", localFile},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file would otherwise still be there for "no file", whose null config
        // writes nothing.
        std::filesystem::remove(dataDir / "network.json");
        if (!c.config.is_null()) WriteConfig(c.config);
        StartEngine();
        CrossManager* manager = CreateManager();
        // Twice the delay after which a configured manager sends its request.
        RunFor(2.0);
        EXPECT_FALSE(manager->IsMoregameLoaded());
        EXPECT_TRUE(server.Requests().empty());
    }
}

// Found by fuzzing: "https://" passed as a base address and came out as "https:".
TEST(NetworkConfigFile, ABaseAddressNeedsAHostAndLosesOnlyItsTrailingSlashes) {
    struct UrlCase {
        const char* url;
        // The address expected after reading.
        const char* read;  // nullptr: the whole file is void
    };
    const UrlCase cases[] = {
        {"https://store.example/", "https://store.example"},
        {"http://127.0.0.1:4001//", "http://127.0.0.1:4001"},
        {"https://store.example/base", "https://store.example/base"},
        {"https://", nullptr},
        {"http://", nullptr},
        {"https:///store", nullptr},
        {"https:////", nullptr},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        // The sheetId is there as a witness: when the address is refused it must come back empty
        // too, which shows that the whole file was dropped and not just storeUrl.
        const NetworkConfig config =
            NetworkConfig::Parse(nlohmann::json{{"storeUrl", c.url}, {"crossPromotion", {{"sheetId", "S"}}}}.dump());
        EXPECT_EQ(config.storeUrl, c.read ? c.read : "");
        EXPECT_EQ(config.sheetId, c.read ? "S" : "");
    }
}

}  // namespace

namespace {

// For "small_org.sample.puzzle?" the last three bytes, "le?", encode to "bGU" and the value 63,
// which the URL-safe alphabet writes as "_" instead of "/". Padding with "=" is kept.
TEST(CrossIconCache, NamesEachFileByUrlSafeBase64OfItsId) {
    struct Case {
        std::string fileId;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"small_com.example.game", "c21hbGxfY29tLmV4YW1wbGUuZ2FtZQ=="},
        {"", "dGVtcA=="},  // an empty id is cached as "temp"
        {"temp", "dGVtcA=="},
        // Standard Base64 would put "/" and "+" here, turning the name into a path.
        {"small_org.sample.puzzle?", "c21hbGxfb3JnLnNhbXBsZS5wdXp6bGU_"},
        {"full_app~>", "ZnVsbF9hcHB-Pg=="},
        {"small_\xc3\xbf\xc3\xbe", "c21hbGxfw7_Dvg=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileId);
        const std::string name = Norvale::CrossManager::CacheFileName(c.fileId);
        EXPECT_EQ(name, c.name);
        // A name containing a directory separator would lose its front part in filename() and
        // differ here.
        EXPECT_EQ(std::filesystem::path(name).filename().string(), name);
    }
}

}  // namespace
