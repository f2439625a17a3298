#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "classic/GameModel.h"
#include "classic/LevelData.h"

class WoodyBlock;
class WoodyWidget;

// Reads and writes the classic board as one JSON record: the saved game (one file per board size in
// the data directory) and the tutorial's guide boards (text assets). Used by the classic controller.
class GameDataSave {
public:
    // The record most recently read, or the one being written (cleared after a write).
    static std::optional<LevelData> levelData;

    // Writes the board as the saved game of the running classic game's board size (id is unused).
    static void SaveLevelData(const std::vector<WoodyBlock*>& allBlock, int score,
                              const std::vector<WoodyWidget*>& allWidgets, int id);
    // The saved game of that board size; one that does not validate is kept aside as
    // "<name>.damaged-<time>" (with a log line) before anything can write over it.
    static std::optional<LevelData> LoadLevelData(GameModel model);
    // Whether either board size has a saved game of the player's (not the tutorial's board).
    static bool HoldsPlayersGame();
    // Removes what interrupted saves left beside the saved games (at start).
    static void RemoveStaleTemporaries();
    static std::optional<LevelData> LoadGuideLevel(int id, GameModel model);
    // Leaves the file of that board size empty: no saved game.
    static void DataClear(GameModel model);
    // Authoring aid: writes levelData as an 8 by 8 guide board under the data directory.
    static void SaveData(int id);

    // The compact text, keys in record order.
    static std::string ToJson(const LevelData& data);
    // A record that fits a board of that width, or nullopt (with a log line) when the text is not
    // valid JSON or the record does not validate.
    static std::optional<LevelData> Parse(const std::string& text, int boardWidth);
    static std::filesystem::path SavePath(GameModel model);
    static int BoardWidth(GameModel model) { return model == GameModel::Eight ? 8 : 10; }
    static void ResetStatics() { levelData.reset(); }

private:
    static bool WirteData(GameModel model);
    static std::optional<LevelData> ReadSaved(GameModel model);
};
