/*
 * Checks the table of piece shapes, the tables of their dealing rates and the bit of logic that
 * decides where a shape fits on a board. The shapes are compared with a list written out by hand,
 * which also fixes the centre rule of height / 2 and width / 2, rounded down. BoardMask is then
 * compared with a plain walk over the cells that uses the same centre rule, so a change to that
 * rule has to be made in both.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "classic/BoardMask.h"
#include "classic/WidgetData.h"

namespace {

struct ShapeCase {
    int id;
    int width;
    int height;
    int centreRow;
    int centreColumn;
    int blocks;
};

int CountBlocks(const WidgetConfig& shape) {
    int n = 0;
    for (const auto& row : shape) {
        for (int v : row) n += v == 1;
    }
    return n;
}

}  // namespace

// The centre follows from the size: the four-wide bar, id 9, has its centre at column 4 / 2 = 2,
// right of the middle, and a two-high piece has it in the lower row. Ids start at 1, so 0 and 37
// lie just outside the catalogue and must give null.
TEST(WidgetData, ShapesMatchTheCatalogue) {
    const ShapeCase cases[] = {
        {1, 1, 1, 0, 0, 1},  {2, 1, 2, 1, 0, 2},  {3, 1, 3, 1, 0, 3},  {4, 2, 1, 0, 1, 2},  {5, 2, 2, 1, 1, 3},
        {6, 3, 1, 0, 1, 3},  {7, 2, 2, 1, 1, 3},  {8, 2, 2, 1, 1, 3},  {9, 4, 1, 0, 2, 4},  {10, 2, 2, 1, 1, 4},
        {11, 2, 2, 1, 1, 3}, {12, 1, 4, 2, 0, 4}, {13, 5, 1, 0, 2, 5}, {14, 1, 5, 2, 0, 5}, {15, 3, 3, 1, 1, 5},
        {16, 3, 3, 1, 1, 5}, {17, 3, 3, 1, 1, 5}, {18, 3, 3, 1, 1, 5}, {19, 3, 3, 1, 1, 9}, {20, 3, 3, 1, 1, 5},
        {21, 3, 2, 1, 1, 4}, {22, 3, 2, 1, 1, 4}, {23, 3, 2, 1, 1, 4}, {24, 3, 2, 1, 1, 4}, {25, 2, 3, 1, 1, 4},
        {26, 2, 3, 1, 1, 4}, {27, 2, 3, 1, 1, 4}, {28, 2, 3, 1, 1, 4}, {29, 2, 3, 1, 1, 4}, {30, 2, 3, 1, 1, 4},
        {31, 3, 2, 1, 1, 4}, {32, 3, 2, 1, 1, 4}, {33, 3, 2, 1, 1, 4}, {34, 3, 2, 1, 1, 4}, {35, 2, 3, 1, 1, 4},
        {36, 2, 3, 1, 1, 4},
    };
    const WidgetData* data = WidgetData::Instance();
    ASSERT_EQ(data->allWidgetConfig.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        const WidgetConfig& shape = *data->Config(c.id);
        ASSERT_EQ(int(shape.size()), c.height);
        for (const auto& row : shape) EXPECT_EQ(int(row.size()), c.width);
        EXPECT_EQ(int(shape.size()) / 2, c.centreRow);
        EXPECT_EQ(int(shape[0].size()) / 2, c.centreColumn);
        EXPECT_EQ(CountBlocks(shape), c.blocks);
    }
    EXPECT_EQ(data->Config(0), nullptr);
    EXPECT_EQ(data->Config(37), nullptr);
}

// The centre need not be a block. Centred on row 1, column 1 this piece covers row 0 and column 0
// of its square only, so it may fit although the cell under its centre is taken.
TEST(WidgetData, CentreCellOfTheCornerIsAHole) {
    const WidgetConfig& corner = *WidgetData::Instance()->Config(15);
    EXPECT_EQ(corner[1][1], 0);
    EXPECT_EQ(corner, (WidgetConfig{{1, 1, 1}, {1, 0, 0}, {1, 0, 0}}));
}

// Both tables must hold the same 23 ids, 1 to 19 and four more, so that a dealt id has a start
// rate as well as an end rate.
TEST(WidgetData, RateTablesCoverTheDealtIds) {
    const WidgetData* data = WidgetData::Instance();
    std::set<int> expected;
    for (int id = 1; id <= 19; ++id) expected.insert(id);
    for (int id : {21, 24, 27, 28}) expected.insert(id);
    std::set<int> start, end;
    for (const auto& [id, rate] : data->startWidgetAppearRate) start.insert(id);
    for (const auto& [id, rate] : data->endWidgetAppearRate) end.insert(id);
    EXPECT_EQ(start, expected);
    EXPECT_EQ(end, expected);
    EXPECT_EQ(data->startWidgetAppearRate.at(19), 70);
    EXPECT_EQ(data->endWidgetAppearRate.at(1), 75);
}

namespace {

// The placement rule as the cells see it: every block on the board and on a free cell.
bool FitsByWalk(const std::vector<std::vector<bool>>& occupied, const WidgetConfig& shape, int row, int column) {
    const int w = int(occupied.size());
    for (int i = 0; i < int(shape.size()); ++i) {
        for (int j = 0; j < int(shape[0].size()); ++j) {
            if (shape[size_t(i)][size_t(j)] != 1) continue;
            // Moves the block from shape to board coordinates. A bar three wide centred on column
            // 0 has its first block at 0 + 0 - 1 = -1 and is refused. The range test has to come
            // before the lookup, which would otherwise read outside the board.
            const int r = row + i - int(shape.size()) / 2, c = column + j - int(shape[0].size()) / 2;
            if (r < 0 || c < 0 || r >= w || c >= w || occupied[size_t(r)][size_t(c)]) return false;
        }
    }
    return true;
}

}  // namespace

// The fixed seed gives the same boards on each run. Densities go from 0 to 0.9 in steps of 0.1, 30
// boards of each per width, so empty and crowded boards both occur. Centres on the edge are tried
// too, where part of a shape hangs over and must not wrap into the next row.
TEST(BoardMask, AgreesWithTheCellWalkOnRandomBoards) {
    std::mt19937 rng(11);
    for (int width : {8, 10}) {
        for (int trial = 0; trial < 300; ++trial) {
            const double density = double(trial % 10) / 10.0;
            BoardMask mask(width);
            std::vector<std::vector<bool>> occupied(size_t(width), std::vector<bool>(size_t(width), false));
            std::bernoulli_distribution take(density);
            for (int r = 0; r < width; ++r) {
                for (int c = 0; c < width; ++c) {
                    occupied[size_t(r)][size_t(c)] = take(rng);
                    mask.Set(r, c, occupied[size_t(r)][size_t(c)]);
                }
            }
            for (int id = 1; id <= WidgetData::SHAPE_COUNT; ++id) {
                const WidgetConfig& shape = *WidgetData::Instance()->Config(id);
                const BoardMask::Shape prepared = BoardMask::MakeShape(shape, width);
                bool anywhere = false;
                for (int r = 0; r < width; ++r) {
                    for (int c = 0; c < width; ++c) {
                        const bool walk = FitsByWalk(occupied, shape, r, c);
                        anywhere = anywhere || walk;
                        ASSERT_EQ(mask.Fits(prepared, r, c), walk) << "id " << id << " at " << r << "," << c;
                    }
                }
                ASSERT_EQ(mask.FitsAnywhere(prepared), anywhere) << "id " << id << " width " << width;
            }
        }
    }
}

// On a full board a cell freed by mistake shows up at once. The two lines share row 3, column 7,
// so 19 cells are freed and 81 stay taken.
TEST(BoardMask, ClearingALineFreesOnlyThatLine) {
    BoardMask mask(10);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) mask.Set(r, c, true);
    }
    mask.ClearRow(3);
    mask.ClearColumn(7);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) EXPECT_EQ(mask.Test(r, c), r != 3 && c != 7) << r << "," << c;
    }
}
