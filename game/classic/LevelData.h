#pragma once

#include <vector>

#include "classic/BlockData.h"
#include "classic/WidgetDataModel.h"

// A classic board as a record: the saved game and the tutorial's guide boards share the form.
struct LevelData {
    int Score = 0;
    std::vector<BlockData> AllBlock;
    std::vector<WidgetDataModel> widgets;
};
