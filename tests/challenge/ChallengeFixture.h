#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Level/Level.h"
#include "engine/Math.h"
#include "support/GameFixture.h"

namespace Level {
class LevelController;
namespace Scene {
class Widget;
class Wood;
}  // namespace Scene
}  // namespace Level

using LevelGrid = std::vector<std::vector<int>>;

// The challenge screen on the real game: a level of the test's own (written into a private assets
// folder) or a shipped one, opened as a player opens it; or a bare controller on hand-made records
// for board geometry that no playable level can have.
class ChallengeFixture : public GameFixture {
  public:
    // Stored settings for a player who has finished the tutorial and plays level id today.
    static nlohmann::json Progress(int playLevelId, int nextLevelId, int coins = 100, int challengeCount = 0);
    static std::string LevelJson(const LevelGrid& grid, const LevelGrid& pieces);

  protected:
    void SetUp() override;
    void TearDown() override;
    // Launches, writes the settings, and opens "Game" with the given text as the level file of id.
    void OpenLevelText(const std::string& text, const nlohmann::json& settings, int id = 5);
    void OpenLevel(const LevelGrid& grid, const LevelGrid& pieces, const nlohmann::json& settings,
                   int id = 5);
    // Opens "Game" on the shipped level files.
    void OpenShipped(const nlohmann::json& settings);

    // A controller with its own board and tray on the current screen, built from the records.
    Level::LevelController* BuildBare(const LevelGrid& grid, const LevelGrid& pieces,
                                      float trayWidth = 1000.0f);

    Level::LevelController& Controller();
    nlohmann::json Challenge() { return State()["challenge"]; }
    Level::Scene::Wood* CellAt(int row, int column);
    Level::Scene::Widget* Piece(int index);
    // Canvas centre of the cell at (row, column) from the snapshot.
    static engine::Vec2 CellCentre(const nlohmann::json& challenge, int row, int column);
    // drag_piece in challenge mode, reference point onto `to`.
    nlohmann::json DragPiece(int index, engine::Vec2 to, bool release = true, bool allowFailure = false);
    // Drags piece index onto the solution cell its level file gives it.
    void FitAtSolution(int index);
    int Setting(const std::string& key);

    // Writes the settings and opens "Game" on the running game.
    void Open(const nlohmann::json& settings);

    std::filesystem::path assets;
};

// A small sound level: an isolated cell, a filled cell, and a 3 by 3 room (outline test board).
//   [0, 1, 0, 0, 0]
//   [1,-1, 0, 0, 0]
//   [1, 1, 0, 0, 0]
// Pieces: 1 at (0,0); 6 (three across) centred on (0,3); 10 (the square) on (2,3); 2 (two up) on (2,4).
extern const LevelGrid SMALL_GRID;
extern const LevelGrid SMALL_PIECES;
