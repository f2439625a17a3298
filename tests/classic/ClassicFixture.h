#pragma once

#include <string>
#include <utility>
#include <vector>

#include "classic/MainGameController.h"
#include "pieces/WoodyWidget.h"
#include "support/GameFixture.h"

// The real classic screen on the headless backend, started from a board record written as the
// saved game, so a test chooses the blocks on the board and the pieces in the tray.
class ClassicFixture : public GameFixture {
protected:
    using Cell = std::pair<int, int>;                // row, column
    using TrayPiece = std::pair<int, int>;           // piece id, tray slot

    // The saved-game text of a board.
    static std::string Record(int score, const std::vector<Cell>& blocks, const std::vector<TrayPiece>& pieces);
    // Every other cell, the corner (0, 0) free: no line is full, no piece of two blocks fits.
    static std::vector<Cell> Checkerboard(int width);

    // Launches the game, skips the tutorial, writes the record and opens the classic screen.
    void StartClassic(const std::string& record = "", const std::string& testConfig = "");
    void WriteSavedGame(const std::string& record, bool eight = false);
    std::string ReadSavedGame(bool eight = false);

    MainGameController& Game();
    WoodyWidget* Piece(int index);
    // A cell's centre in canvas coordinates.
    engine::Vec2 CellCentre(int row, int column);
    // Drags tray piece index with real pointer events so its centre cell lands on `to`.
    void DragPiece(int index, engine::Vec2 to, bool release = true);
    // Drops tray piece index on a cell through the controller and lets it land.
    bool DropOnCell(int index, int row, int column);
    std::vector<std::string> LoggedSounds();

    // The invariants between moves: Full exactly under the placed blocks, counts that match.
    void ExpectBoardConsistent();
};
