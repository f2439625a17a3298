#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Level {

// The record of one level file: the board grid and the pieces with their solution cells.
// LevelController reads it from "Levels/level_<id>"; the level tests read the shipped files with it.
class Level {
  public:
    // Rows from the top: 0 a cell to fill, -1 a filled cell, any other value outside the board.
    std::vector<std::vector<int>> allWoodPosition;
    // Three rows as long as the piece count: shape ids, then the solution rows and columns.
    std::vector<std::vector<int>> allWidget;

    // Maps level text onto the record by key name. Nothing when the text is not a JSON object
    // whose two keys hold arrays of arrays of integers.
    static std::optional<Level> FromJson(const std::string& text);

    int Rows() const { return int(allWoodPosition.size()); }
    int Columns() const { return allWoodPosition.empty() ? 0 : int(allWoodPosition[0].size()); }
    int PieceCount() const { return allWidget.empty() ? 0 : int(allWidget[0].size()); }
    // "" when the level meets every invariant the board and the tray rely on, else the reason.
    std::string Problem() const;
};

}  // namespace Level
