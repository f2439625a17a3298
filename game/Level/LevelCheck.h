#pragma once

#include <set>
#include <string>
#include <vector>

// The invariants of a challenge level, checked where a level enters: by the level generator before
// it writes a file and by LevelController before it builds a board. Header-only and standard
// library only, so the generator shares it without linking the game.
namespace Level {

using LevelGrid = std::vector<std::vector<int>>;
using ShapeList = std::vector<std::vector<std::vector<int>>>;

// The board must fit between the screen's top bar and the tray; the tray has two rows of four.
inline constexpr int MAX_BOARD_ROWS = 8;
inline constexpr int MAX_BOARD_COLUMNS = 8;
inline constexpr int MIN_LEVEL_PIECES = 4;
inline constexpr int MAX_LEVEL_PIECES = 8;

// Cell values of the grid: a cell to fill, a filled cell; anything else lies outside the board.
inline constexpr int CELL_TO_FILL = 0;
inline constexpr int CELL_FILLED = -1;

// "" when the level is sound: a rectangular grid that fits the screen, 4 to 8 distinct catalogue
// pieces, and the pieces at their solution cells covering every cell to fill exactly once.
// Otherwise a short reason. Distinct ids keep the hint, which shows each piece's stored solution,
// from pointing a piece at the place of its twin.
inline std::string CheckLevel(const LevelGrid& allWoodPosition, const LevelGrid& allWidget,
                              const ShapeList& shapes) {
    const int rows = int(allWoodPosition.size());
    if (rows == 0 || allWoodPosition[0].empty()) return "empty board";
    const int columns = int(allWoodPosition[0].size());
    if (rows > MAX_BOARD_ROWS || columns > MAX_BOARD_COLUMNS) return "board too large";
    for (const auto& row : allWoodPosition) {
        if (int(row.size()) != columns) return "board not rectangular";
    }
    if (allWidget.size() != 3) return "pieces need three rows";
    const int pieces = int(allWidget[0].size());
    if (allWidget[1].size() != allWidget[0].size() || allWidget[2].size() != allWidget[0].size()) {
        return "piece rows differ in length";
    }
    if (pieces < MIN_LEVEL_PIECES || pieces > MAX_LEVEL_PIECES) return "needs 4 to 8 pieces";

    std::vector<int> cover(size_t(rows) * size_t(columns), 0);
    std::set<int> seen;
    for (int k = 0; k < pieces; ++k) {
        const int id = allWidget[0][k];
        if (id < 1 || id > int(shapes.size()) || shapes[id - 1].empty()) return "unknown piece id";
        if (!seen.insert(id).second) return "piece id repeated";
        const auto& shape = shapes[id - 1];
        const int height = int(shape.size());
        const int width = int(shape[0].size());
        const int centreRow = allWidget[1][k];
        const int centreColumn = allWidget[2][k];
        if (centreRow < 0 || centreRow >= rows || centreColumn < 0 || centreColumn >= columns) {
            return "solution cell off the board";
        }
        for (int i = 0; i < height; ++i) {
            if (int(shape[i].size()) != width) return "malformed shape";
            for (int j = 0; j < width; ++j) {
                if (shape[i][j] != 1) continue;
                const int r = centreRow + i - height / 2;
                const int c = centreColumn + j - width / 2;
                if (r < 0 || r >= rows || c < 0 || c >= columns) return "piece off the board";
                if (allWoodPosition[r][c] != CELL_TO_FILL) return "piece on a cell not to fill";
                if (++cover[size_t(r) * size_t(columns) + size_t(c)] > 1) return "pieces overlap";
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (allWoodPosition[r][c] == CELL_TO_FILL &&
                cover[size_t(r) * size_t(columns) + size_t(c)] == 0) {
                return "cell left uncovered";
            }
        }
    }
    return "";
}

}  // namespace Level
