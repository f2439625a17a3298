/*
 * Tests which pieces the classic game deals and when it counts as over. The rate test needs no
 * running game, while the others start the real screen and read or change its controller directly.
 * Boards for the end tests come from a checkerboard record, on which a single block fits and
 * larger pieces do not.
 */
#include "ClassicFixture.h"

#include <set>

#include "classic/MainGameController.h"

// The rows fit one pattern of 5 per full 500 points: up from the start rate to at most 100, then,
// past 3000, down from 100 to no lower than the end rate. Id 3 at 4500 gives 100 - 15 = 85, and at
// 5500 the 75 is held at 80. A negative score counts like 0.
TEST(WidgetAppearRate, FollowsTheScoreBands) {
    struct Case {
        int score;
        int id;
        int rate;
    };
    // start / end: id 1 100/75, id 3 90/80, id 9 85/95, id 19 70/100.
    const Case cases[] = {
        {0, 19, 70},      {499, 19, 70},    {500, 19, 75},   {1000, 19, 80},   {2000, 19, 90},  {2999, 19, 95},
        {3000, 19, 100},  {9999, 19, 100},  {0, 1, 100},     {2500, 1, 100},   {3000, 1, 100},  {3499, 1, 100},
        {3500, 1, 95},    {4000, 1, 90},    {4500, 1, 85},   {5000, 1, 80},    {5499, 1, 80},   {5500, 1, 75},
        {100000, 1, 75},  {4500, 9, 95},    {4500, 3, 85},   {5500, 3, 80},    {1500, 3, 100},  {-5, 19, 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainGameController::GetWidgetAppearRate(c.score, c.id), c.rate) << "score " << c.score << " id " << c.id;
    }
}

class DealingTest : public ClassicFixture {};

TEST_F(DealingTest, EachBoardSizeDealsItsOwnIds) {
    struct Case {
        const char* config;
        std::set<int> ids;
    };
    std::set<int> ten, eight;
    for (int id = 1; id <= 19; ++id) ten.insert(id), eight.insert(id);
    for (int id : {21, 24, 27, 28}) eight.insert(id);
    const Case cases[] = {{"", ten}, {R"({"game_model":2})", eight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        StartClassic("", c.config);
        std::set<int> dealt;
        // These scores reach the start rates, the climb and the end rates. The 9000 draws let rare
        // ids turn up as well, because the sets must be equal: a missing id fails just like a
        // foreign one.
        for (int score : {0, 2999, 6000}) {
            Game().score = score;
            for (int i = 0; i < 3000; ++i) dealt.insert(Game().GetWidgetId());
        }
        EXPECT_EQ(dealt, c.ids);
    }
}

TEST_F(DealingTest, TheContinueDealsOnlySmallPieces) {
    StartClassic();
    std::set<int> dealt;
    for (int round = 0; round < 40; ++round) {
        Game().RemoveAndAddBottomWidget(0, true);
        for (const WoodyWidget* piece : Game().LiveWidgets()) dealt.insert(piece->id);
        Frames(1);
    }
    // None of these eight shapes has more than three blocks.
    EXPECT_EQ(dealt, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DealingTest, AnEmptyTrayIsNeverTheEnd) {
    // Every other cell taken: a single block fits, the square nowhere, and no line is full.
    const auto board = Checkerboard(10);
    StartClassic(Record(0, board, {{19, 0}}));
    EXPECT_TRUE(Game().CheckGameEnd());
    StartClassic(Record(0, board, {{19, 0}, {1, 2}}));
    EXPECT_FALSE(Game().CheckGameEnd());
    // Placing the single block leaves the square alone: the end.
    ASSERT_TRUE(DropOnCell(1, 0, 0));
    // The single block fills the free corner and brings row 0 to six of ten, so no line clears and
    // the square still has no room.
    EXPECT_EQ(Game().curState, GameState::Fail);
    // An empty tray on the same board is not the end: new pieces are about to come.
    Game().widgets.clear();
    EXPECT_FALSE(Game().CheckGameEnd());
}

// The end condition already holds after loading, yet the state stays None and no dialog opens. In
// the test above, it was a placed piece that led to Fail.
TEST_F(DealingTest, ARestoredGameWithNoMoveWaitsForThePlayer) {
    StartClassic(Record(0, Checkerboard(10), {{19, 0}, {10, 1}}));
    Step(3.0f);
    EXPECT_EQ(Game().curState, GameState::None);
    EXPECT_TRUE(Game().CheckGameEnd());
    EXPECT_TRUE(State()["dialogs"].empty());
}
