#include "ClassicFixture.h"

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/ObjectPool.h"
#include "pieces/WoodyBlock.h"

using Level::Scene::WoodType;

namespace {

// A board of the given rows and columns full, except the cells the piece will fill.
std::vector<std::pair<int, int>> LinesBut(const std::vector<int>& rows, const std::vector<int>& columns,
                                          const std::vector<std::pair<int, int>>& piece) {
    std::set<std::pair<int, int>> cells;
    for (int r : rows) {
        for (int c = 0; c < 10; ++c) cells.insert({r, c});
    }
    for (int c : columns) {
        for (int r = 0; r < 10; ++r) cells.insert({r, c});
    }
    for (const auto& p : piece) cells.erase(p);
    return {cells.begin(), cells.end()};
}

}  // namespace

class ScoringTest : public ClassicFixture {};

// One point a block, and 5 n (n + 1) for n lines cleared by one placement; three or more shake.
TEST_F(ScoringTest, LinesClearedAtOncePayTheTable) {
    struct Case {
        const char* what;
        int pieceId;
        std::pair<int, int> centre;
        std::vector<std::pair<int, int>> covers;
        std::vector<int> rows, columns;
        int gained;
        bool shakes;
    };
    const Case cases[] = {
        {"nothing", 1, {0, 0}, {{0, 0}}, {}, {}, 1, false},
        {"one row", 1, {9, 9}, {{9, 9}}, {9}, {}, 1 + 10, false},
        {"a row and a column", 1, {9, 9}, {{9, 9}}, {9}, {9}, 1 + 30, false},
        {"three rows", 3, {8, 0}, {{7, 0}, {8, 0}, {9, 0}}, {7, 8, 9}, {}, 3 + 60, true},
        {"two rows, two columns", 10, {9, 9}, {{8, 8}, {8, 9}, {9, 8}, {9, 9}}, {8, 9}, {8, 9}, 4 + 100, true},
        {"five rows", 14, {2, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 1, 2, 3, 4}, {}, 5 + 150, true},
        {"three rows, three columns",
         19,
         {5, 5},
         {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}, {6, 4}, {6, 5}, {6, 6}},
         {4, 5, 6},
         {4, 5, 6},
         9 + 210,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto board = LinesBut(c.rows, c.columns, c.covers);
        StartClassic(Record(100, board, {{c.pieceId, 0}, {19, 1}, {19, 2}}));
        LoggedSounds();
        ASSERT_TRUE(DropOnCell(0, c.centre.first, c.centre.second));
        EXPECT_EQ(Game().score, 100 + c.gained);
        EXPECT_EQ(Game().elinimateCount, int(c.rows.size() + c.columns.size()));
        // The boards are made of the cleared lines only.
        const size_t left = c.rows.empty() && c.columns.empty() ? board.size() + c.covers.size() : 0;
        EXPECT_EQ(Game().allBlock.size(), left);
        const auto sounds = LoggedSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "block_drop"), c.gained > int(c.covers.size()) ? 1 : 0);
        ExpectBoardConsistent();
        engine::Node* stage = E().Find("Canvas/Stage");
        ASSERT_NE(stage, nullptr);
        Step(0.15f);  // the shake starts 0.1 s after the clear
        EXPECT_EQ(E().tweens().IsTweening(stage), c.shakes);
        Step(1.2f);
        EXPECT_EQ(stage->anchoredPosition, engine::Vec2(0, 0));
    }
}

// Where a full row crosses a full column the cell hears both passes; its block falls once and
// the counts of the crossing lines stop at zero.
TEST_F(ScoringTest, TheCrossingBlockFallsOnce) {
    std::vector<std::pair<int, int>> board = LinesBut({3}, {6}, {{3, 6}});
    board.emplace_back(0, 0);  // a bystander that stays
    StartClassic(Record(0, board, {{1, 0}}));
    ASSERT_TRUE(DropOnCell(0, 3, 6));
    ASSERT_EQ(Game().allBlock.size(), 1u);
    EXPECT_EQ(Game().allBlock.front()->rowNum, 0);
    EXPECT_EQ(Game().allRowBlockCount[0], 1);
    EXPECT_EQ(Game().allColumnBlockCount[0], 1);
    EXPECT_EQ(Game().allRowBlockCount[3], 0);
    EXPECT_EQ(Game().allColumnBlockCount[6], 0);
    ExpectBoardConsistent();
    // 19 blocks fall: every one of them once, all back in the pool after their fall.
    Step(2.0f);
    EXPECT_EQ(ObjectPool::Instance()->KeptCount("Block"), 19u);
}

TEST_F(ScoringTest, ABestScoreShowsOnceItIsPassed) {
    Launch();
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"HigherScore", 12}}}});
    WriteSavedGame(Record(11, {}, {{1, 0}, {1, 1}, {1, 2}}));
    LoadScene("MainGame", 1.0f);
    // A restored score above the best shows the old best until a placement.
    EXPECT_EQ(State()["classic"]["higherScore"], 12);
    ASSERT_TRUE(DropOnCell(0, 0, 0));
    EXPECT_FALSE(Game().breakHigherScore);
    ASSERT_TRUE(DropOnCell(0, 0, 2));
    EXPECT_TRUE(Game().breakHigherScore);
    const engine::Node* best = E().Find("Canvas/Stage/MainGameUI/BestScore/highterScoreText");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->GetComponent<engine::Text>()->text, "13");
}
