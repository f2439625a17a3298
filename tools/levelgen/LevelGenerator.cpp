/*
 * Turns a level number into a puzzle board by trial and selection. DifficultyOf sets the limits,
 * then Generate calls Assemble with one running Random until it has enough boards with a single
 * tiling, and keeps the one whose count took the most search nodes, or the fewest for the
 * tutorial. In each attempt, pieces are drawn, laid on an Assembly, cropped to a grid and counted
 * by TilingCounter; a dead end drops the whole attempt, with no backtracking. The order and number
 * of random draws shape the result, so changing either changes the levels a seed gives.
 */
#include "tools/levelgen/LevelGenerator.h"

#include <algorithm>
#include <array>

#include "Level/LevelCheck.h"
#include "tools/levelgen/Shapes.h"
#include "tools/levelgen/TilingCounter.h"

namespace levelgen {

namespace {

// Boards reach at most 7 by 8 and the first piece is anchored at row and column 12, so growth in
// any direction stays inside 24.
constexpr int CANVAS = 24;  // scratch area the pieces are assembled in, larger than any board
constexpr int OUTSIDE = 1;
// At level 50 Generate wants 13 candidates, so one level can cost up to 260000 calls to Assemble.
constexpr int ATTEMPTS_PER_CANDIDATE = 20000;

// Piece ids by the level from which they are dealt: straight lines, the square and small corners
// first; then the four-block T and L shapes, the zigzags and long bars, the five-block corners and
// the cross, and last the single block and the 3 by 3 square, which make boards easy to misread.
struct Tier {
    int fromLevel;
    std::vector<int> ids;
};
// Must stay sorted by fromLevel and start at 0, because DifficultyOf takes the last tier the level
// has reached. An id listed twice could be dealt twice in one level.
const std::array<Tier, 5> TIERS = {{
    {0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {3, {21, 22, 23, 24, 25, 26, 27, 28, 33, 34, 35, 36}},
    {9, {13, 14, 29, 30, 31, 32}},
    {15, {15, 16, 17, 18, 20}},
    {25, {1, 19}},
}};

// Adds up the cell values, so it is a count only while shapes hold nothing but 0 and 1.
int BlockCount(const Shape& shape) {
    int n = 0;
    for (const auto& row : shape) {
        for (int v : row) n += v;
    }
    return n;
}

struct Cell {
    int r, c;
};

// The pieces laid so far on the scratch area.
class Assembly {
  public:
    // Places off the scratch area count as free, so Contacts can ask about neighbours past the
    // edge.
    bool Occupied(int r, int c) const {
        return r >= 0 && r < CANVAS && c >= 0 && c < CANVAS && owner[r][c] >= 0;
    }
    // Shared edges between the shape at (r, c) and the pieces already down; -1 if it overlaps or
    // leaves the scratch area.
    int Contacts(const Shape& shape, int r, int c) const {
        int contacts = 0;
        for (int i = 0; i < int(shape.size()); ++i) {
            for (int j = 0; j < int(shape[i].size()); ++j) {
                if (!shape[i][j]) continue;
                const int y = r + i, x = c + j;
                if (y < 0 || y >= CANVAS || x < 0 || x >= CANVAS || owner[y][x] >= 0) return -1;
                // Neighbours within the same shape add nothing, since its cells enter owner only
                // in Place. A block set into a corner between two laid blocks scores 2.
                contacts += Occupied(y - 1, x) + Occupied(y + 1, x) + Occupied(y, x - 1) + Occupied(y, x + 1);
            }
        }
        return contacts;
    }
    // Checks nothing itself: the spot must be one for which Contacts returned 0 or more, or it
    // would overwrite another piece or leave the array.
    void Place(const Shape& shape, int r, int c, int piece) {
        for (int i = 0; i < int(shape.size()); ++i) {
            for (int j = 0; j < int(shape[i].size()); ++j) {
                if (!shape[i][j]) continue;
                owner[r + i][c + j] = piece;
                top = std::min(top, r + i);
                bottom = std::max(bottom, r + i);
                left = std::min(left, c + j);
                right = std::max(right, c + j);
            }
        }
    }
    // Rows and columns of the bounding box once the shape at (r, c) is added.
    Cell ExtentWith(const Shape& shape, int r, int c) const {
        // On an empty assembly the starting bounds drop out of min and max: a 2 by 3 shape at (12,
        // 12) gives 13 - 12 + 1 = 2 rows and 14 - 12 + 1 = 3 columns.
        const int h = int(shape.size()), w = int(shape[0].size());
        return {std::max(bottom, r + h - 1) - std::min(top, r) + 1,
                std::max(right, c + w - 1) - std::min(left, c) + 1};
    }
    bool Empty() const { return top > bottom; }

    // Index of the piece on each place; free places hold -1 because 0 is the first piece.
    std::array<std::array<int, CANVAS>, CANVAS> owner = [] {
        std::array<std::array<int, CANVAS>, CANVAS> a{};
        for (auto& row : a) row.fill(-1);
        return a;
    }();
    // The bounds start inverted, so the first Place sets all four and Empty can test top > bottom.
    int top = CANVAS, bottom = -1, left = CANVAS, right = -1;
};

// Draws without replacement from a copy of the pool, so no id repeats within a level. The result
// is short when the pool runs out, which Assemble must check.
std::vector<int> DrawIds(const Difficulty& difficulty, Random& random) {
    std::vector<std::pair<int, uint64_t>> pool = difficulty.pool;
    std::vector<int> ids;
    while (int(ids.size()) < difficulty.pieces && !pool.empty()) {
        std::vector<uint64_t> weights;
        for (const auto& entry : pool) weights.push_back(entry.second);
        const int pick = random.Weighted(weights);
        if (pick < 0) break;
        ids.push_back(pool[size_t(pick)].first);
        pool.erase(pool.begin() + pick);
    }
    return ids;
}

// Outside places that no path along outside places joins to the grid's edge are holes in the
// board; they become filled cells so the outline has no islands.
void FillHoles(std::vector<std::vector<int>>& grid) {
    const int rows = int(grid.size()), columns = int(grid[0].size());
    std::vector<std::vector<bool>> reached(size_t(rows), std::vector<bool>(size_t(columns), false));
    std::vector<Cell> stack;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if ((r == 0 || c == 0 || r == rows - 1 || c == columns - 1) && grid[r][c] == OUTSIDE) {
                reached[r][c] = true;
                stack.push_back({r, c});
            }
        }
    }
    while (!stack.empty()) {
        const Cell at = stack.back();
        stack.pop_back();
        // Only side neighbours connect, so a place that meets the outside just at a corner still
        // counts as a hole.
        for (const Cell d : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}}) {
            const int r = at.r + d.r, c = at.c + d.c;
            if (r < 0 || r >= rows || c < 0 || c >= columns || reached[r][c] || grid[r][c] != OUTSIDE)
                continue;
            // Marked when pushed rather than when popped, so no place goes on the stack twice.
            reached[r][c] = true;
            stack.push_back({r, c});
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (grid[r][c] == OUTSIDE && !reached[r][c]) grid[r][c] = Level::CELL_FILLED;
        }
    }
}

// Pre-filled cells go into the outline's notches (outside places with several board neighbours),
// so the outline no longer traces the pieces' edges.
void AddFilledCells(std::vector<std::vector<int>>& grid, int count, Random& random) {
    const int rows = int(grid.size()), columns = int(grid[0].size());
    // The places are listed afresh each round, because a cell just filled counts as board and can
    // turn its neighbours into notches.
    for (int n = 0; n < count; ++n) {
        std::vector<Cell> places;
        std::vector<uint64_t> weights;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (grid[r][c] != OUTSIDE) continue;
                int inside = 0;
                for (const Cell d : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}}) {
                    const int y = r + d.r, x = c + d.c;
                    inside += y >= 0 && y < rows && x >= 0 && x < columns && grid[y][x] != OUTSIDE;
                }
                if (inside < 2) continue;
                places.push_back({r, c});
                // Squaring favours deep notches: two board neighbours weigh 4, three weigh 9.
                weights.push_back(uint64_t(inside * inside));
            }
        }
        const int pick = random.Weighted(weights);
        // No notch is left, so the board keeps fewer filled cells than asked for.
        if (pick < 0) return;
        grid[places[size_t(pick)].r][places[size_t(pick)].c] = Level::CELL_FILLED;
    }
}

}  // namespace

Difficulty DifficultyOf(int level) {
    Difficulty d;
    if (level <= 0) {
        d.pieces = 4;
        d.maxRows = 3;
        d.maxColumns = 4;
        d.compactness = 5;
        d.candidates = 30;
        d.easiest = true;
        for (int id : TIERS[0].ids) d.pool.emplace_back(id, 1);
        return d;
    }
    // Whole-number division makes these values move in steps: level 7 gives 4 + 11 / 11 = 5
    // pieces, and level 40 reaches the cap of 8. Compactness falls from 4 to 1 by level 50.
    d.pieces = 4 + std::min(4, (level + 4) / 11);
    d.maxRows = std::min(7, 4 + level / 10);
    d.maxColumns = std::min(8, 4 + level / 8);
    d.compactness = 4 - (level * 3) / 50;
    // The first filled cell comes at level 6, and one more at 15, 24 and 33, where the cap is
    // reached.
    d.filledCells = level < 6 ? 0 : std::min(4, (level - 6) / 9 + 1);
    d.candidates = 1 + level / 4;
    int newest = 0;
    for (int t = 0; t < int(TIERS.size()); ++t) {
        if (TIERS[t].fromLevel <= level) newest = t;
    }
    for (int t = 0; t <= newest; ++t) {
        // At level 20 newest is 3, so the tiers from levels 9 and 15 weigh 3 and the two older
        // ones 1.
        for (int id : TIERS[t].ids) {
            // The newest shapes are dealt most; dominoes fade out once boards grow.
            uint64_t weight = t >= newest - 1 ? 3 : 1;
            if ((id == 2 || id == 4) && level > 10) weight = 1;
            // These two belong to the last tier and would otherwise weigh 3 from level 25 on.
            if (id == 1 || id == 19) weight = 1;
            d.pool.emplace_back(id, weight);
        }
    }
    return d;
}

std::optional<GeneratedLevel> LevelGenerator::Assemble(const Difficulty& difficulty, Random& random) const {
    const auto& shapes = Shapes();
    std::vector<int> ids = DrawIds(difficulty, random);
    int blocks = 0;
    for (int id : ids) blocks += BlockCount(shapes[size_t(id - 1)]);
    // Rejects a hopeless draw before any placing. The pieces must leave two places of the largest
    // board free, so a 3 by 4 limit admits at most 10 blocks.
    if (int(ids.size()) != difficulty.pieces || blocks > difficulty.maxRows * difficulty.maxColumns - 2) {
        return std::nullopt;
    }

    Assembly assembly;
    std::vector<Cell> anchors(ids.size());
    for (size_t p = 0; p < ids.size(); ++p) {
        const Shape& shape = shapes[size_t(ids[p] - 1)];
        std::vector<Cell> spots;
        std::vector<uint64_t> weights;
        for (int r = 0; r < CANVAS; ++r) {
            for (int c = 0; c < CANVAS; ++c) {
                // One position is enough for the first piece, since the board is cropped to its
                // bounding box later.
                if (assembly.Empty() && (r != CANVAS / 2 || c != CANVAS / 2)) continue;
                const int contacts = assembly.Contacts(shape, r, c);
                // Without a shared edge the piece would start a separate island; only the first
                // piece may have none.
                if (contacts < 0 || (!assembly.Empty() && contacts == 0)) continue;
                const Cell extent = assembly.ExtentWith(shape, r, c);
                if (extent.r > difficulty.maxRows || extent.c > difficulty.maxColumns) continue;
                uint64_t weight = 1;
                // Weight is contacts to the power of compactness: at 4, three contacts weigh 81
                // against 1 for a single one; at 1, only 3 against 1. The floor of 1 keeps the
                // first piece, with no contacts, from weighing 0 and never being picked.
                for (int k = 0; k < difficulty.compactness; ++k) weight *= uint64_t(std::max(contacts, 1));
                spots.push_back({r, c});
                weights.push_back(weight);
            }
        }
        const int pick = random.Weighted(weights);
        if (pick < 0) return std::nullopt;
        anchors[p] = spots[size_t(pick)];
        assembly.Place(shape, anchors[p].r, anchors[p].c, int(p));
    }

    GeneratedLevel level;
    const int rows = assembly.bottom - assembly.top + 1, columns = assembly.right - assembly.left + 1;
    level.grid.assign(size_t(rows), std::vector<int>(size_t(columns), OUTSIDE));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (assembly.owner[assembly.top + r][assembly.left + c] >= 0)
                level.grid[r][c] = Level::CELL_TO_FILL;
        }
    }
    FillHoles(level.grid);
    // Holes go first, or an enclosed place with four board neighbours would weigh 16 and use up
    // the count. Neither step touches cells to fill, so the laid pieces remain a solution.
    AddFilledCells(level.grid, difficulty.filledCells, random);
    for (size_t p = 0; p < ids.size(); ++p) {
        const Shape& shape = shapes[size_t(ids[p] - 1)];
        level.ids.push_back(ids[p]);
        // Anchors are top-left corners on the scratch area. With top 12, a piece 3 high anchored
        // at row 13 gets centre row 13 - 12 + 1 = 2; an even height takes the lower middle row.
        level.centreRows.push_back(anchors[p].r - assembly.top + int(shape.size()) / 2);
        level.centreColumns.push_back(anchors[p].c - assembly.left + int(shape[0].size()) / 2);
    }

    TilingCounter counter(level.grid, level.ids, shapes);
    // A limit of 2 stops at the second tiling. With exactly one, the search has run to its end, so
    // searchNodes is complete and candidates can be compared by it.
    const TilingCount count = counter.Count(2);
    if (count.tilings != 1) return std::nullopt;
    level.searchNodes = count.searchNodes;
    return level;
}

std::optional<GeneratedLevel> LevelGenerator::Generate(int level) const {
    const Difficulty difficulty = DifficultyOf(level);
    // Each level seeds its own generator, so generating level 7 alone gives the same board as
    // generating the whole range.
    Random random(seed ^ (uint64_t(level + 1) * 0xD1B54A32D192ED03ull));
    std::optional<GeneratedLevel> best;
    for (int found = 0; found < difficulty.candidates; ++found) {
        std::optional<GeneratedLevel> candidate;
        for (int attempt = 0; attempt < ATTEMPTS_PER_CANDIDATE && !candidate; ++attempt) {
            candidate = Assemble(difficulty, random);
        }
        // The attempt budget ran out. Boards found earlier still compete, so the result is empty
        // only if the first candidate failed.
        if (!candidate) break;
        // The comparison is strict, so on a tie the earlier candidate stays.
        const bool better = !best || (difficulty.easiest ? candidate->searchNodes < best->searchNodes
                                                         : candidate->searchNodes > best->searchNodes);
        if (better) best = std::move(candidate);
    }
    return best;
}

}  // namespace levelgen
