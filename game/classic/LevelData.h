#pragma once

#include <vector>

#include "classic/BlockData.h"
#include "classic/WidgetDataModel.h"

// A classic board as a record: the saved game and the tutorial's guide boards share the form.
// GameDataSave maps it to and from JSON; the classic controller lays it on the board.
struct LevelData {
    int Score = 0;
    std::vector<BlockData> AllBlock;
    std::vector<WidgetDataModel> widgets;
    // Written while the tutorial ran: its board, not a game of the player's.
    bool Tutorial = false;
};
