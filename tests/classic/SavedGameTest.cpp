/*
 * Runs the classic game through saving and loading and checks what survives. Most tests put a
 * record or settings text into the data folder, launch the game, load the main scene, and then
 * compare the live board with the files on disk. Files must be in place before the step that reads
 * them: settings before the launch, a record before the scene loads. A running game writes its own
 * record when it pauses or quits, so tests that plant files for the next start shut it down first.
 * The last tests need no running game and use the record parser directly, also on the tutorial
 * boards that ship with the game.
 */
#include "ClassicFixture.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>

#include "classic/GameDataSave.h"
#include "classic/WidgetData.h"
#include "engine/Files.h"
#include "pieces/MainGameUIController.h"
#include "pieces/WoodyBlock.h"

using Level::Scene::WoodType;

class SavedGameTest : public ClassicFixture {
protected:
    // Everything a restart has to bring back, in a form that compares with one ==. Blocks go into
    // a set because their order in the list carries no meaning, while the tray keeps its listed
    // order.
    struct Board {
        int score = 0;
        std::vector<int> cells, rows, columns;
        std::set<std::tuple<int, int, int>> blocks;  // row, column, colour
        std::vector<std::pair<int, int>> tray;       // id, slot
        bool operator==(const Board&) const = default;
    };
    // Reads the board from the state report instead of from the game's objects, so the same code
    // serves before and after a restart, when the old objects are gone.
    Board Snapshot() {
        const nlohmann::json c = State()["classic"];
        Board b;
        b.score = c["score"].get<int>();
        b.cells = c["cells"].get<std::vector<int>>();
        b.rows = c["rowCounts"].get<std::vector<int>>();
        b.columns = c["columnCounts"].get<std::vector<int>>();
        for (const auto& block : c["blocks"])
            b.blocks.insert({block["row"].get<int>(), block["column"].get<int>(), block["colorId"].get<int>()});
        for (const auto& w : c["widgets"]) b.tray.emplace_back(w["id"].get<int>(), w["posIndex"].get<int>());
        return b;
    }
    // The texts of the files kept aside as "<name>.damaged-*".
    std::multiset<std::string> KeptAside(const std::string& name) {
        // A multiset, so that two copies with the same text count as two and a check for exactly
        // one can fail. A file that cannot be read appears as "?" instead of dropping out of the
        // result.
        std::multiset<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
            // rfind with start position 0 can match only at the beginning of the name, which makes
            // this a prefix test.
            if (entry.path().filename().string().rfind(name + ".damaged-", 0) == 0)
                texts.insert(engine::files::ReadFile(entry.path()).value_or("?"));
        }
        return texts;
    }
    // Starts again on the files already in the data folder. Launching ends the game that was
    // running, and that game may write its record on the way out, so read a file before this call
    // if its earlier text matters.
    void Restart(const std::string& config = "") {
        Launch(config);
        LoadScene("MainGame", 1.0f);
    }
};

TEST_F(SavedGameTest, TheBackgroundKeepsTheBoardForTheNextStart) {
    // Ten blocks that leave row 5 and column 5 open and fill no line, so the drop below clears
    // nothing and the count is simply 10 + 2.
    std::vector<Cell> blocks{{0, 0}, {0, 1}, {1, 1}, {2, 5}, {3, 3}, {4, 8}, {6, 2}, {7, 7}, {8, 0}, {9, 9}};
    StartClassic(Record(33, blocks, {{1, 0}, {4, 1}, {2, 2}}));
    ASSERT_TRUE(DropOnCell(1, 5, 5));  // the bar of two: twelve blocks, the middle slot empty
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    const Board before = Snapshot();
    ASSERT_EQ(before.blocks.size(), 12u);
    ASSERT_EQ(before.tray, (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}}));

    Restart();
    EXPECT_EQ(Snapshot(), before);
    // The snapshot lists only the pieces in the tray; this also proves that no piece node was
    // created in the emptied slot.
    EXPECT_EQ(E().Find("Canvas/Stage/MainGameUI/BottomPanel/WidgetPosition1")->ChildCount(), 0);
    ExpectBoardConsistent();
}

TEST_F(SavedGameTest, TheRecordIsCompactWithItsKeysInOrder) {
    StartClassic(Record(27, {{9, 0}}, {{5, 1}}));
    // The expected text names colour 3, so the block is given that colour before the quit writes
    // the record.
    Game().allBlock.front()->InitColorId(3);
    Cmd({{"cmd", "app"}, {"event", "quit"}});
    // The text is compared byte by byte, so key order, spacing and number format all count. Y is
    // the height at which the piece rests in its slot.
    EXPECT_EQ(ReadSavedGame(),
              R"({"Score":27,"AllBlock":[{"ColorID":3,"RowNum":9,"ColumnNum":0}],"widgets":[{"Id":5,"Index":1,"X":0.0,"Y":-120.0}]})");
}

// A record that does not fit the board is no record: the game starts afresh and nothing else is lost.
TEST_F(SavedGameTest, ADamagedRecordStartsAFreshGame) {
    const std::string good = Record(12, {{1, 1}}, {{3, 0}});
    // From top to bottom: text that is not whole JSON, JSON that is not an object, bad scores, bad
    // blocks, bad pieces. The limits are tested just outside: row 10 on a board with rows 0 to 9,
    // index 3 with slots 0 to 2. A piece without an Id is refused, although other missing fields
    // read as zero, because zero is no valid Id.
    const char* const cases[] = {
        "",
        "{",
        R"({"Score":12,"AllBlock":[{"ColorID":3,"RowNum":1,"Colu)",
        "[1,2,3]",
        "null",
        R"({"Score":-4,"AllBlock":[],"widgets":[]})",
        R"({"Score":"12","AllBlock":[],"widgets":[]})",
        R"({"Score":99999999999,"AllBlock":[],"widgets":[]})",
        R"({"Score":1.5,"AllBlock":[],"widgets":[]})",
        R"({"Score":1,"AllBlock":{},"widgets":[]})",
        R"({"Score":1,"AllBlock":[7],"widgets":[]})",
        R"({"Score":1,"AllBlock":[{"ColorID":0,"RowNum":10,"ColumnNum":0}],"widgets":[]})",
        R"({"Score":1,"AllBlock":[{"ColorID":0,"RowNum":0,"ColumnNum":-1}],"widgets":[]})",
        R"({"Score":1,"AllBlock":[{"ColorID":0,"RowNum":2,"ColumnNum":2},{"ColorID":5,"RowNum":2,"ColumnNum":2}],"widgets":[]})",
        R"({"Score":1,"AllBlock":[{"ColorID":"red","RowNum":2,"ColumnNum":2}],"widgets":[]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Id":0,"Index":0}]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Id":37,"Index":0}]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Index":0}]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Id":3,"Index":3}]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Id":3,"Index":-1}]})",
        R"({"Score":1,"AllBlock":[],"widgets":[{"Id":3,"Index":1},{"Id":4,"Index":1}]})",
        R"({"Score":1,"AllBlock":[],"widgets":"none"})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Launch();
        // Set after the launch and before the scene loads: with NeedGuide at 0 the scene reads the
        // saved game instead of opening the tutorial. The coins and best score are unusual values,
        // so a reset to defaults would show.
        Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"Money", 432}, {"HigherScore", 77}}}});
        WriteSavedGame(good, true);  // the other board size's game stays as it is
        WriteSavedGame(text);
        LoadScene("MainGame", 1.0f);
        EXPECT_EQ(Game().score, 0);
        EXPECT_TRUE(Game().allBlock.empty());
        EXPECT_EQ(Game().LiveWidgets().size(), 3u);
        ExpectBoardConsistent();
        const auto values = Cmd({{"cmd", "settings"}, {"get", {"Money", "HigherScore"}}})["values"];
        EXPECT_EQ(values["Money"], 432);
        EXPECT_EQ(values["HigherScore"], 77);
        EXPECT_EQ(ReadSavedGame(true), good);
        // Kept aside before the next save can write over it.
        Cmd({{"cmd", "app"}, {"event", "pause"}});
        // The empty text is left out of this check. The other texts all differ, so a count of one
        // holds even if copies from earlier rounds are still in the folder.
        if (*text) {
            EXPECT_EQ(KeptAside("GameDataSaved.json").count(text), 1u);
        }
    }
}

// One damaged file never costs another: whatever is wrong with the settings file, the saved game
// survives, the tutorial does not come back to write over it, and what validates is kept.
TEST_F(SavedGameTest, ADamagedSettingsFileCostsNeitherTheSavedGameNorItsOtherEntries) {
    // The last two fields are the expected values. An entry that cannot be used falls back to its
    // default, 100 coins or a best score of 0, while its neighbours stay: a coin count of 7.7
    // gives 100 coins but keeps the best score of 77.
    const struct {
        const char* name;
        std::string settings;
        int coins, best;
    } cases[] = {
        {"unreadable", R"({"ints":{"NeedGuide":0,"Money":432,)", 100, 0},
        {"a damaged section name", R"({"inus":{"NeedGuide":0,"IsFirstGame":0,"Money":432,"HigherScore":77}})", 432, 77},
        {"a coin count of 7.7", R"({"ints":{"NeedGuide":0,"IsFirstGame":0,"Money":7.7,"HigherScore":77}})", 100, 77},
        {"the tutorial flag damaged", R"({"ints":{"IsFirstGame":0,"NeedGuide":"0","Money":432,"HigherScore":77}})",
         432, 77},
        {"the first-run flag damaged", R"({"ints":{"IsFirstGame":"x","NeedGuide":0,"Money":432,"HigherScore":77}})", 432, 77},
    };
    const std::string saved = Record(33, {{0, 0}, {9, 9}}, {{1, 0}, {4, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The game must be down before its folder is emptied, or its quitting save could land
        // among the files planted for the next start.
        Shutdown();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        // The unnamed stream closes at the end of the statement, so the text is fully on disk
        // before the launch reads it.
        std::ofstream(dataDir / "settings.json") << c.settings;
        WriteSavedGame(saved);
        Launch();
        LoadScene("MainGame", 1.0f);
        EXPECT_FALSE(Game().needGuide);
        EXPECT_FALSE(Game().mainGameUIController->needGuide);
        EXPECT_EQ(Game().score, 33);
        EXPECT_EQ(Game().allBlock.size(), 2u);
        // Forces a save, so the record read next shows that the restored game, and not a tutorial
        // board, is what gets written.
        Cmd({{"cmd", "app"}, {"event", "pause"}});
        const auto record = GameDataSave::Parse(ReadSavedGame(), 10);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Score, 33);
        EXPECT_EQ(record->AllBlock.size(), 2u);
        EXPECT_EQ(State()["coins"], c.coins);
        const auto values = Cmd({{"cmd", "settings"}, {"get", {"HigherScore", "NeedGuide"}}})["values"];
        EXPECT_EQ(values["HigherScore"], c.best);
        EXPECT_EQ(values["NeedGuide"], 0);
        EXPECT_EQ(KeptAside("settings.json").count(c.settings), 1u);
    }
}

// A score read near the int limit stops there: the next start still finds the game.
TEST_F(SavedGameTest, AScoreAtTheIntLimitStaysThereAndIsSaved) {
    // The bar of two pays two points. From INT_MAX - 1 the sum would pass the limit by one, and
    // from INT_MAX by two; both must end at INT_MAX.
    for (const int score : {INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(score);
        StartClassic(Record(score, {{0, 0}}, {{1, 0}, {4, 1}, {2, 2}}));
        ASSERT_TRUE(DropOnCell(1, 5, 5));
        EXPECT_EQ(Game().score, INT_MAX);
        Cmd({{"cmd", "app"}, {"event", "pause"}});
        const auto record = GameDataSave::Parse(ReadSavedGame(), 10);
        // A wrapped, negative score would fail here, since the parser refuses scores below zero.
        ASSERT_TRUE(record) << ReadSavedGame();
        EXPECT_EQ(record->Score, INT_MAX);
        Restart();
        EXPECT_EQ(Game().score, INT_MAX);
        EXPECT_EQ(Game().allBlock.size(), 3u);
    }
}

// What a save killed between writing and renaming left beside the saved games goes at the next
// start; the saved games and anything else in the folder stay.
TEST_F(SavedGameTest, WhatAKilledSaveLeftIsRemovedAtTheNextStart) {
    const std::string ten = Record(10, {{9, 9}}, {{1, 0}}), eight = Record(8, {{7, 7}}, {{2, 1}});
    WriteSavedGame(ten);
    WriteSavedGame(eight, true);
    for (const char* name : {"GameDataSaved.json.tmp.4242", "GameDataSaved.json.tmp.1", "EightGameDataSaved.json.tmp.77"})
        std::ofstream(dataDir / name) << R"({"Score":1,"AllBl)";
    // Shares the saved game's name as a prefix but lacks the ".tmp." part, so a clean-up that
    // matched too broadly would delete it.
    std::ofstream(dataDir / "GameDataSaved.json.mine") << "not a leftover";
    // No scene is loaded: the launch alone has to remove the leftovers.
    Launch();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) names.insert(entry.path().filename().string());
    for (const char* name : {"GameDataSaved.json.tmp.4242", "GameDataSaved.json.tmp.1", "EightGameDataSaved.json.tmp.77"})
        EXPECT_EQ(names.count(name), 0u) << name;
    EXPECT_EQ(names.count("GameDataSaved.json.mine"), 1u);
    EXPECT_EQ(ReadSavedGame(), ten);
    EXPECT_EQ(ReadSavedGame(true), eight);
}

// Found by fuzzing: a position beyond a float became infinity, which the record wrote back as null.
TEST(SavedGameRecord, APiecePositionNoFloatHoldsIsLeftUnsetAndTheRecordReadsBackTheSame) {
    // 1e39 is a valid double but lies above the largest float, about 3.4e38. At the other end,
    // 1e-50 is too small for a float and becomes zero, which is harmless.
    const std::string text =
        R"({"Score":3,"AllBlock":[],"widgets":[{"Id":5,"Index":0,"X":1e39,"Y":-1.5888e128},{"Id":4,"Index":1,"X":-7.5,"Y":1e-50}]})";
    const auto record = GameDataSave::Parse(text, 10);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->widgets.size(), 2u);
    EXPECT_EQ(record->widgets[0].X, 0.0f);
    EXPECT_EQ(record->widgets[0].Y, 0.0f);
    EXPECT_EQ(record->widgets[1].X, -7.5f);
    const auto again = GameDataSave::Parse(GameDataSave::ToJson(*record), 10);
    ASSERT_TRUE(again);
    // Compares the two written forms, not the original text, because the positions that were
    // dropped make the first output differ from it.
    EXPECT_EQ(GameDataSave::ToJson(*again), GameDataSave::ToJson(*record));
}

// Left out here are the score, the block's colour and column, and the piece's slot. Zero is a
// legal value for each, so the block lands at row 4, column 0 and the piece in slot 0. The tray
// stays at one piece; loading does not deal more.
TEST_F(SavedGameTest, AMissingFieldReadsAsZero) {
    StartClassic(R"({"AllBlock":[{"RowNum":4}],"widgets":[{"Id":2}]})");
    EXPECT_EQ(Game().score, 0);
    ASSERT_EQ(Game().allBlock.size(), 1u);
    EXPECT_EQ(Game().WoodAt(4, 0)->type, WoodType::Full);
    ASSERT_EQ(Game().LiveWidgets().size(), 1u);
    EXPECT_EQ(Game().LiveWidgets()[0]->posIndex, 0);
}

TEST_F(SavedGameTest, EachBoardSizeKeepsItsOwnGame) {
    const std::string ten = Record(10, {{9, 9}}, {{1, 0}});
    const std::string eight = Record(8, {{7, 7}, {0, 0}}, {{2, 1}});
    Launch();
    WriteSavedGame(ten);
    WriteSavedGame(eight, true);
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}}}});
    LoadScene("MainGame", 1.0f);
    EXPECT_EQ(Game().score, 10);
    EXPECT_EQ(Game().levelWidth, 10);

    Restart(R"({"game_model":2})");
    // Must be read after the restart, since quitting rewrote the file and its text may differ from
    // the planted one.
    const std::string tenSaved = ReadSavedGame();  // as the 10 by 10 game wrote it when it quit
    EXPECT_EQ(Game().levelWidth, 8);
    EXPECT_EQ(Game().woodyWidth, 118);
    EXPECT_EQ(Game().score, 8);
    EXPECT_EQ(Game().allBlock.size(), 2u);
    // The only piece lies in slot 1 yet is addressed as 0: the first argument counts the pieces
    // present, not the slots.
    ASSERT_TRUE(DropOnCell(0, 3, 3));
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    EXPECT_EQ(ReadSavedGame(), tenSaved);
    // The changed text proves that the pause really saved, which gives the unchanged 10 by 10 file
    // above its meaning.
    EXPECT_NE(ReadSavedGame(true), eight);

    // A board from the other size would not fit: row 9 is no row of the 8 by 8 board.
    Shutdown();
    // Written only after the shutdown, because the quitting 8 by 8 game would otherwise replace it
    // with its own record.
    WriteSavedGame(ten, true);
    Restart(R"({"game_model":2})");
    EXPECT_TRUE(Game().allBlock.empty());
}

// The shipped tutorial boards: each is a valid record whose first piece fits with its centre
// cell on the step's target and whose move clears every block of the board.
TEST(GuideBoards, EachStepTeachesAClearOfTheWholeBoard) {
    struct Case {
        const char* folder;
        int width;
        // A cell number counted row by row: 55 on width 10 is row 5, column 5, and 36 on width 8
        // is row 4, column 4.
        int target;
    };
    for (const Case& c : {Case{"Guide", 10, 55}, Case{"EightGuide", 8, 36}}) {
        for (int step = 1; step <= 3; ++step) {
            const auto path = std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets" / c.folder /
                              ("guide_" + std::to_string(step) + ".json");
            SCOPED_TRACE(path.string());
            const auto text = engine::files::ReadFile(path);
            ASSERT_TRUE(text);
            const auto record = GameDataSave::Parse(*text, c.width);
            ASSERT_TRUE(record);
            ASSERT_FALSE(record->widgets.empty());
            std::set<std::pair<int, int>> board;
            for (const BlockData& b : record->AllBlock) board.insert({b.RowNum, b.ColumnNum});
            const WidgetConfig& shape = *WidgetData::Instance()->Config(record->widgets.front().Id);
            const int row = c.target / c.width, column = c.target % c.width;
            for (int i = 0; i < int(shape.size()); ++i) {
                for (int j = 0; j < int(shape[0].size()); ++j) {
                    if (shape[size_t(i)][size_t(j)] != 1) continue;
                    // Halving rounds down, so a side of 3 around row 5 covers rows 4 to 6, while a
                    // side of 2 covers rows 4 and 5.
                    const int r = row + i - int(shape.size()) / 2, col = column + j - int(shape[0].size()) / 2;
                    // Keeps the coordinates within the board; the counts below use them as indices
                    // without another check.
                    ASSERT_TRUE(r >= 0 && r < c.width && col >= 0 && col < c.width);
                    ASSERT_TRUE(board.insert({r, col}).second) << "the piece lands on a block";
                }
            }
            std::vector<int> rows(size_t(c.width), 0), columns(size_t(c.width), 0);
            // Counted with the piece in place and before anything clears, so a block where two
            // full lines cross counts towards both.
            for (const auto& [r, col] : board) ++rows[size_t(r)], ++columns[size_t(col)];
            for (const auto& [r, col] : board)
                EXPECT_TRUE(rows[size_t(r)] == c.width || columns[size_t(col)] == c.width) << r << "," << col;
        }
    }
}
