// Reading a level file and the invariants a level must meet before a board is built from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Level/Level.h"
#include "Level/LevelCheck.h"
#include "challenge/ChallengeFixture.h"
#include "classic/WidgetData.h"

// A level comes back only when both keys hold grids of whole numbers within int; otherwise the
// result is empty, not a partly filled level. The two overlong numbers guard against silent
// narrowing, which would turn 18446744073709551615 into -1.
TEST(LevelFromJson, MapsTheTwoKeysAndRefusesAnythingElse) {
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"sound", R"({"allWoodPosition":[[0,1],[-1,0]],"allWidget":[[1],[0],[0]]})", true},
        {"extra keys are ignored", R"({"allWoodPosition":[[0]],"allWidget":[[1],[0],[0]],"note":"x"})", true},
        {"truncated", R"({"allWoodPosition":[[0,1],[-1,0]],"allWidget":[[1],[0)", false},
        {"empty text", "", false},
        {"not an object", "[[0,1]]", false},
        {"grid missing", R"({"allWidget":[[1],[0],[0]]})", false},
        {"pieces missing", R"({"allWoodPosition":[[0]]})", false},
        {"grid row not an array", R"({"allWoodPosition":[0,1],"allWidget":[[1],[0],[0]]})", false},
        {"fraction in grid", R"({"allWoodPosition":[[0.5]],"allWidget":[[1],[0],[0]]})", false},
        {"text in pieces", R"({"allWoodPosition":[[0]],"allWidget":[["1"],[0],[0]]})", false},
        {"number beyond int", R"({"allWoodPosition":[[0]],"allWidget":[[18446744073709551615],[0],[0]]})",
         false},
        {"negative beyond int", R"({"allWoodPosition":[[-9999999999]],"allWidget":[[1],[0],[0]]})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Level::Level::FromJson(c.text).has_value(), c.readable) << c.name;
    const auto level = Level::Level::FromJson(cases[0].text);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->allWoodPosition, (LevelGrid{{0, 1}, {-1, 0}}));
    EXPECT_EQ(level->Rows(), 2);
    EXPECT_EQ(level->Columns(), 2);
    // The pieces are stored as three parallel rows, so one entry in each row makes one piece, not
    // three.
    EXPECT_EQ(level->PieceCount(), 1);
}

// CheckLevel returns an empty text for a sound level and otherwise a single problem, so cases that
// break several rules also fix the order of the checks. Nine pieces made of ones repeat an id too,
// yet their number is what gets named. The single moved to an outside place leaves its own cell
// uncovered, yet the bad placement is named.
TEST(CheckLevel, NamesWhatBreaksTheInvariants) {
    struct Case {
        const char* name;
        LevelGrid grid;
        LevelGrid pieces;
        std::string problem;
    };
    const LevelGrid& g = SMALL_GRID;
    const LevelGrid& p = SMALL_PIECES;
    // Changes one piece in a copy, so the shared pieces stay sound for the other cases. Row 0
    // holds the ids, rows 1 and 2 the solution row and column. Id 2 is two blocks high with its
    // centre in the lower one, so at row 1, column 4 it also takes row 0, column 4, which the bar
    // already covers.
    auto withPiece = [&](int k, int id, int row, int column) {
        LevelGrid changed = p;
        changed[0][k] = id, changed[1][k] = row, changed[2][k] = column;
        return changed;
    };
    // In the grid 0 is a cell to fill and -1 a filled one. Setting row 2, column 1 to 0 therefore
    // adds a cell that no piece covers.
    auto withCell = [&](int row, int column, int value) {
        LevelGrid changed = g;
        changed[row][column] = value;
        return changed;
    };
    const std::vector<Case> cases = {
        {"sound", g, p, ""},
        {"no rows", {}, p, "empty board"},
        {"ragged rows", {{0, 1, 0, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0, 0}}, p, "board not rectangular"},
        {"nine columns", LevelGrid(3, std::vector<int>(9, 1)), p, "board too large"},
        {"nine rows", LevelGrid(9, std::vector<int>(5, 1)), p, "board too large"},
        {"two piece rows", g, {p[0], p[1]}, "pieces need three rows"},
        {"piece rows differ", g, {p[0], p[1], {0, 3, 3}}, "piece rows differ in length"},
        {"three pieces", {{0, 0, 0, 0, 0, 0}}, {{1, 6, 4}, {0, 0, 0}, {0, 2, 4}}, "needs 4 to 8 pieces"},
        {"nine pieces", g, LevelGrid(3, std::vector<int>(9, 1)), "needs 4 to 8 pieces"},
        {"id 0", g, withPiece(0, 0, 0, 0), "unknown piece id"},
        {"id 37", g, withPiece(0, 37, 0, 0), "unknown piece id"},
        {"id twice", g, withPiece(3, 6, 2, 3), "piece id repeated"},
        {"solution off the grid", g, withPiece(0, 1, -1, 0), "solution cell off the board"},
        {"block beyond the grid", g, withPiece(3, 2, 0, 4), "piece off the board"},
        {"block on a filled cell", withCell(0, 0, -1), withPiece(0, 1, 1, 1), "piece on a cell not to fill"},
        {"block outside", g, withPiece(0, 1, 1, 0), "piece on a cell not to fill"},
        {"pieces overlap", g, withPiece(3, 2, 1, 4), "pieces overlap"},
        {"cell to fill left over", withCell(2, 1, 0), p, "cell left uncovered"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Level::CheckLevel(c.grid, c.pieces, WidgetData::Instance()->allWidgetConfig), c.problem)
            << c.name;
    }
}
