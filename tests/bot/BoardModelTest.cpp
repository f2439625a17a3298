/*
 * Tests the bot's picture of the board and the move it picks from it. Boards are set up by hand as
 * flat grids, then Fits, Place and ChooseGreedyMove are run on them directly, without a running
 * game. Place changes the board it is called on, so a board used for several placements has to be
 * copied first.
 */
#include <gtest/gtest.h>

#include "app/Bot.h"

namespace {

// Cells are stored row by row, so (3, 3) on a board 8 wide is index 3 * 8 + 3 = 27. Rows and
// columns are not checked against the width.
app::BoardModel Board(int width, std::initializer_list<std::pair<int, int>> full) {
    app::BoardModel b;
    b.width = width;
    b.full.assign(size_t(width * width), 0);
    for (auto [r, c] : full) b.full[size_t(r * width + c)] = 1;
    return b;
}

const std::vector<std::vector<int>> BAR4 = {{1, 1, 1, 1}};  // centre column 2
const std::vector<std::vector<int>> SINGLE = {{1}};

}  // namespace

TEST(BoardModel, PlacementScoresBlocksAndClearBonus) {
    struct Case {
        const char* name;
        app::BoardModel board;
        int row, column;
        int lines, points;
    };
    // Row 0 full but for columns 6..9: the bar of four closes it.
    app::BoardModel oneLine = Board(10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    // Row 0 and column 9 both wait for (0, 9): a single block closes two lines.
    app::BoardModel cross = Board(10, {});
    for (int c = 0; c < 9; ++c) cross.full[size_t(c)] = 1;
    for (int r = 1; r < 10; ++r) cross.full[size_t(r * 10 + 9)] = 1;
    const Case cases[] = {
        {"nothing cleared", Board(10, {}), 5, 5, 0, 4},
        {"one line", oneLine, 0, 8, 1, 4 + 10},
    };
    for (const auto& c : cases) {
        // Place needs a board it can change, and the table is const.
        app::BoardModel b = c.board;
        ASSERT_TRUE(b.Fits(BAR4, c.row, c.column)) << c.name;
        const auto out = b.Place(BAR4, c.row, c.column);
        EXPECT_EQ(out.lines, c.lines) << c.name;
        EXPECT_EQ(out.points, c.points) << c.name;
    }
    const auto out = cross.Place(SINGLE, 0, 9);
    // The corner cell (0, 9) belongs to both lines but is cleared once. Two lines at once pay 30,
    // more than twice the 10 for one.
    EXPECT_EQ(out.lines, 2);
    EXPECT_EQ(out.points, 1 + 30);
    EXPECT_EQ(std::count(cross.full.begin(), cross.full.end(), 1), 0);
}

TEST(BoardModel, FitsRefusesOverlapAndOverhang) {
    // The bar covers two columns left of its centre and one right: centre 7 reaches column 8,
    // centre 1 reaches column -1, and centre 2 just fits at 0 to 3.
    const app::BoardModel b = Board(8, {{3, 3}});
    EXPECT_FALSE(b.Fits(BAR4, 3, 4)) << "covers the full cell (3, 3)";
    EXPECT_FALSE(b.Fits(BAR4, 0, 7)) << "hangs over the right edge";
    EXPECT_FALSE(b.Fits(BAR4, 0, 1)) << "hangs over the left edge";
    EXPECT_TRUE(b.Fits(BAR4, 0, 2));
}

TEST(GreedyMove, PrefersClearingThenFewerHoles) {
    // Column 0 of rows 0..8 full: only the single block at (9, 0) completes it; the upright bar of
    // four, though bigger, clears nothing anywhere.
    app::BoardModel b = Board(10, {});
    for (int r = 0; r < 9; ++r) b.full[size_t(r * 10)] = 1;
    const auto move = app::ChooseGreedyMove(b, {12, 1});
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->piece, 1);
    EXPECT_EQ(move->row, 9);
    EXPECT_EQ(move->column, 0);
    EXPECT_EQ(move->lines, 1);
}

TEST(GreedyMove, NoneWhenNothingFits) {
    app::BoardModel b = Board(8, {});
    std::fill(b.full.begin(), b.full.end(), 1);
    // The result is an empty optional, so callers must test it before reading a move.
    EXPECT_FALSE(app::ChooseGreedyMove(b, {1, 2, 3}).has_value());
}
