// The shipped level files and the prover that vouches for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Level/Level.h"
#include "Level/LevelCheck.h"
#include "classic/WidgetData.h"
#include "tools/levelgen/Shapes.h"
#include "tools/levelgen/TilingCounter.h"

namespace {

using Grid = std::vector<std::vector<int>>;

// Proves the shipped levels sound and the tools behind them trustworthy by setting independent
// answers against each other. Each file is read as text, parsed, run through the game's own
// checks, and its tilings are then counted twice: by the TilingCounter and by a slow set-based
// search written here. Further cases regenerate the files for a byte comparison, match the
// generator's shapes with the game's, and try the counter on boards small enough to count by hand.
const std::filesystem::path LEVELS = std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets" / "Levels";

// Opened in binary so that the bytes arrive unchanged, which the comparison with regenerated files
// relies on. A file that cannot be opened yields an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An exact-cover count written independently of the prover: Knuth's Algorithm X on plain sets,
// always branching on the column with the fewest rows. Columns are the cells to fill and the
// piece indexes; a row is one piece at one place.
class AlgorithmX {
  public:
    // Cells are numbered row * columns + column and pieces follow from rows * columns: on a 2 by 3
    // grid the cells are 0 to 5 and the first piece is 6. The grid needs at least one row, and
    // every id must exist in the catalogue, as neither is checked here.
    AlgorithmX(const Grid& grid, const std::vector<int>& ids) {
        const int rows = int(grid.size()), columns = int(grid[0].size());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (grid[r][c] == 0) open.insert(r * columns + c);
            }
        }
        const int pieceBase = rows * columns;
        for (size_t k = 0; k < ids.size(); ++k) {
            open.insert(pieceBase + int(k));
            // Piece ids count from 1 and the catalogue from 0.
            const auto& shape = levelgen::Shapes()[size_t(ids[k] - 1)];
            // Starts at -4 because a shape may have blank rows or columns before its first tile.
            // With that tile at index 4, an origin of -4 still puts it on row or column 0.
            for (int r = -4; r < rows; ++r) {
                for (int c = -4; c < columns; ++c) {
                    std::set<int> cover{pieceBase + int(k)};
                    bool fits = true;
                    for (int i = 0; i < int(shape.size()); ++i) {
                        for (int j = 0; j < int(shape[i].size()); ++j) {
                            if (!shape[i][j]) continue;
                            const int y = r + i, x = c + j;
                            // Once false, fits stays false, and the bounds are tested before
                            // grid[y][x] is read, so places hanging over the edge are never looked
                            // up.
                            fits = fits && y >= 0 && y < rows && x >= 0 && x < columns && grid[y][x] == 0;
                            if (fits) cover.insert(y * columns + x);
                        }
                    }
                    if (fits) options.push_back(cover);
                }
            }
        }
    }

    long Count() { return Search(open, std::vector<bool>(options.size(), true)); }

  private:
    long Search(const std::set<int>& columnsLeft, const std::vector<bool>& alive) {
        // Every cell and every piece is covered exactly once, which makes one complete tiling.
        if (columnsLeft.empty()) return 1;
        int best = -1;
        size_t bestCount = SIZE_MAX;
        for (int column : columnsLeft) {
            size_t n = 0;
            for (size_t o = 0; o < options.size(); ++o) n += alive[o] && options[o].count(column);
            // If a column has no live option left, it wins with a count of 0. The loop below then
            // finds nothing to place and the branch returns 0.
            if (n < bestCount) best = column, bestCount = n;
        }
        long total = 0;
        for (size_t o = 0; o < options.size(); ++o) {
            if (!alive[o] || !options[o].count(best)) continue;
            std::set<int> rest = columnsLeft;
            for (int column : options[o]) rest.erase(column);
            std::vector<bool> still = alive;
            // Strikes out each option sharing a cell or the piece with the one just placed, itself
            // included, so nothing deeper down can overlap it.
            for (size_t other = 0; other < options.size(); ++other) {
                for (int column : options[o]) {
                    if (still[other] && options[other].count(column)) still[other] = false;
                }
            }
            total += Search(rest, still);
        }
        return total;
    }

    std::set<int> open;
    std::vector<std::set<int>> options;
};

}  // namespace

TEST(ShippedLevels, EachIsSoundAndHasExactlyOneTiling) {
    const auto& shapes = WidgetData::Instance()->allWidgetConfig;
    for (int id = 0; id <= 50; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        const auto level =
            Level::Level::FromJson(ReadText(LEVELS / ("level_" + std::to_string(id) + ".json")));
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(level->Problem(), "");
        EXPECT_EQ(Level::CheckLevel(level->allWoodPosition, level->allWidget, shapes), "");
        // Row 0 of allWidget holds the piece ids, which is all a tiling count needs. The stored
        // solution plays no part in it.
        levelgen::TilingCounter counter(level->allWoodPosition, level->allWidget[0], shapes);
        EXPECT_EQ(counter.Count().tilings, 1);
        // This search tells equal pieces apart by index, so swapping two of them would count as a
        // second tiling, where TilingCounter counts one. A result of 1 therefore also means that
        // the level has no two pieces with the same id.
        EXPECT_EQ(AlgorithmX(level->allWoodPosition, level->allWidget[0]).Count(), 1);
    }
}

TEST(ShippedLevels, TutorialIsSmallAndLaterLevelsGrow) {
    auto load = [](int id) {
        return *Level::Level::FromJson(ReadText(LEVELS / ("level_" + std::to_string(id) + ".json")));
    };
    const Level::Level tutorial = load(0);
    EXPECT_EQ(tutorial.PieceCount(), 4);
    EXPECT_LE(tutorial.Rows() * tutorial.Columns(), 16);
    // Starts from the tutorial's four pieces. Later levels may repeat the previous count but not
    // fall below it, and the last must reach eight, which fills the tray's four columns and two
    // rows.
    int previousPieces = 4;
    for (int id = 1; id <= 50; ++id) {
        const Level::Level level = load(id);
        EXPECT_GE(level.PieceCount(), previousPieces) << "level " << id;
        previousPieces = level.PieceCount();
    }
    EXPECT_EQ(previousPieces, 8);
    EXPECT_GT(load(50).Rows() * load(50).Columns(), load(1).Rows() * load(1).Columns());
}

TEST(ShippedLevels, GeneratorReproducesTheShippedFiles) {
    const std::string levelgen = TIMBERFIT_LEVELGEN;
    if (levelgen.empty()) GTEST_SKIP() << "levelgen not built";
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto out =
        std::filesystem::temp_directory_path() / ("timberfit-levels-" + std::to_string(::getpid()));
    const std::string command = levelgen + " --out " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int id = 0; id <= 50; ++id) {
        const std::string name = "level_" + std::to_string(id) + ".json";
        // Compared byte for byte, so the generator has to give the same output on each run, and a
        // change to its output means updating the shipped files with it.
        EXPECT_EQ(ReadText(out / name), ReadText(LEVELS / name)) << name;
    }
    std::filesystem::remove_all(out);
}

TEST(LevelGeneratorShapes, MatchTheGameCatalogue) {
    // The order matters as well as the shapes, since a piece id is an index into either list.
    EXPECT_EQ(levelgen::Shapes(), WidgetData::Instance()->allWidgetConfig);
}

TEST(TilingCounter, CountsTilingsOfSmallBoards) {
    struct Case {
        const char* name;
        Grid grid;
        std::vector<int> ids;
        long tilings;
    };
    // In the first row the single sits at the left or right end and the domino fills the rest,
    // giving 2. In the third the domino can start at cell 0, 1 or 2, giving 3, because swapping
    // the two equal singles adds nothing.
    const std::vector<Case> cases = {
        {"single block either end of a bar", {{0, 0, 0}}, {1, 4}, 2},
        {"two identical bars count once", {{0, 0, 0}, {0, 0, 0}}, {6, 6}, 1},
        {"two singles and a domino on four", {{0, 0, 0, 0}}, {1, 1, 4}, 3},
        {"upright and flat dominoes cannot share a square", {{0, 0}, {0, 0}}, {2, 4}, 0},
        {"corners interlock one way only", {{0, 0, 0}, {0, 0, 0}}, {5, 7}, 1},
        {"filled cell is not covered", {{0, -1}, {0, 0}}, {8}, 1},
        {"outside place is not covered", {{0, 3}, {0, 0}}, {8}, 1},
        {"block count differs from the cells", {{0, 0, 0, 0}}, {6}, 0},
        {"corner fits around a filled cell", {{0, 0}, {0, -1}}, {5}, 1},
        {"piece would leave the grid", {{0, 0, 0}}, {5}, 0},
        {"hole-centred corner fits its frame", {{0, 0, 0}, {0, 3, 3}, {0, 3, 3}}, {15}, 1},
        {"3 by 3 by three bars, no rotation", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {3, 3, 3}, 1},
        {"upright domino at either end", {{0, 0, 0}, {0, 0, 0}}, {4, 4, 2}, 2},
        {"square at either end", {{0, 0, 0, 0}, {0, 0, 0, 0}}, {10, 4, 4}, 2},
        {"unknown piece id", {{0}}, {99}, 0},
    };
    for (const auto& c : cases) {
        levelgen::TilingCounter counter(c.grid, c.ids, levelgen::Shapes());
        EXPECT_EQ(counter.Count().tilings, c.tilings) << c.name;
        if (c.tilings > 1) {
            levelgen::TilingCounter limited(c.grid, c.ids, levelgen::Shapes());
            // A limit ends the count early: the board with 3 tilings reports 2. That is enough to
            // tell a unique solution from several.
            EXPECT_EQ(limited.Count(2).tilings, 2) << c.name << " (limit)";
        }
    }
}

TEST(TilingCounter, RefusesBoardsBeyondItsBitboard) {
    // 9 * 8 = 72 cells, more than the bits of a 64-bit word.
    const Grid grid(9, std::vector<int>(8, 0));
    levelgen::TilingCounter counter(grid, {19}, levelgen::Shapes());
    const auto count = counter.Count();
    // The flag tells a refused board from one that was searched and has no tiling, as both report
    // 0.
    EXPECT_TRUE(count.boardTooLarge);
    EXPECT_EQ(count.tilings, 0);
}
