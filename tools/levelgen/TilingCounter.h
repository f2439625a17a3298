#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

// Counts the ways a level's pieces tile its cells to fill, as the level generator's prover, the
// shipped-level test and the benchmark need it. Header-only so all three share the one prover.
//
// The search always covers the first open cell in board order. The piece that covers it must put
// its own first block (row by row) there, so each unused piece has at most one placement to try:
// a bitboard lookup, no geometry in the inner loop.
namespace levelgen {

struct TilingCount {
    long tilings = 0;            // tilings found (stops at the limit)
    long searchNodes = 0;        // partial tilings visited: a measure of how much trial the level takes
    bool boardTooLarge = false;  // more than 64 grid places: not counted
};

class TilingCounter {
  public:
    using Grid = std::vector<std::vector<int>>;
    using ShapeList = std::vector<std::vector<std::vector<int>>>;

    // grid: 0 marks a cell to fill. ids: the pieces, 1-based into shapes. Pieces with the same id
    // are interchangeable: a tiling is counted once, not once per way of swapping them.
    TilingCounter(const Grid& grid, const std::vector<int>& ids, const ShapeList& shapes) {
        rows = int(grid.size());
        columns = rows ? int(grid[0].size()) : 0;
        if (rows * columns > 64) {
            tooLarge = true;
            return;
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns && c < int(grid[r].size()); ++c) {
                if (grid[r][c] == 0) toFill |= Bit(r, c);
            }
        }
        int blocks = 0;
        for (size_t p = 0; p < ids.size(); ++p) {
            const int id = ids[p];
            if (id < 1 || id > int(shapes.size())) {
                impossible = true;
                continue;
            }
            blocks += AddPiece(shapes[id - 1]);
            previousTwin.push_back(-1);
            for (size_t q = 0; q < p; ++q) {
                if (ids[q] == id) previousTwin.back() = int(q);
            }
        }
        if (ids.size() > 31 || blocks != std::popcount(toFill)) impossible = true;
    }

    // Counts tilings up to limit (pass 2 to ask "exactly one?" cheaply).
    TilingCount Count(long limit = LONG_MAX) {
        result = {};
        result.boardTooLarge = tooLarge;
        if (tooLarge || impossible) return result;
        this->limit = limit;
        Search(toFill, 0);
        return result;
    }

  private:
    uint64_t Bit(int r, int c) const { return uint64_t(1) << (r * columns + c); }

    // Placements of one piece by the cell its first block covers; 0 where it does not fit.
    int AddPiece(const std::vector<std::vector<int>>& shape) {
        std::vector<uint64_t> byCell(size_t(rows * columns), 0);
        int firstRow = -1, firstColumn = -1, blocks = 0;
        for (int i = 0; i < int(shape.size()); ++i) {
            for (int j = 0; j < int(shape[i].size()); ++j) {
                if (shape[i][j] != 1) continue;
                ++blocks;
                if (firstRow < 0) {
                    firstRow = i;
                    firstColumn = j;
                }
            }
        }
        for (int tr = 0; tr < rows && blocks; ++tr) {
            for (int tc = 0; tc < columns; ++tc) {
                uint64_t mask = 0;
                bool fits = true;
                for (int i = 0; i < int(shape.size()) && fits; ++i) {
                    for (int j = 0; j < int(shape[i].size()) && fits; ++j) {
                        if (shape[i][j] != 1) continue;
                        const int r = tr + i - firstRow, c = tc + j - firstColumn;
                        fits = r >= 0 && r < rows && c >= 0 && c < columns && (toFill & Bit(r, c));
                        if (fits) mask |= Bit(r, c);
                    }
                }
                if (fits) byCell[size_t(tr * columns + tc)] = mask;
            }
        }
        placements.push_back(std::move(byCell));
        return blocks;
    }

    void Search(uint64_t open, uint32_t used) {
        ++result.searchNodes;
        if (open == 0) {
            ++result.tilings;  // block counts match, so every piece is down
            return;
        }
        const int cell = std::countr_zero(open);
        for (size_t p = 0; p < placements.size() && result.tilings < limit; ++p) {
            if (used & (1u << p)) continue;
            if (previousTwin[p] >= 0 && !(used & (1u << previousTwin[p]))) continue;
            const uint64_t mask = placements[p][size_t(cell)];
            if (mask && (mask & open) == mask) Search(open & ~mask, used | (1u << p));
        }
    }

    int rows = 0, columns = 0;
    bool tooLarge = false, impossible = false;
    uint64_t toFill = 0;
    std::vector<std::vector<uint64_t>> placements;  // [piece][first cell]
    std::vector<int> previousTwin;                  // earlier piece of the same id, or -1
    TilingCount result;
    long limit = LONG_MAX;
};

}  // namespace levelgen
