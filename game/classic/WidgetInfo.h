#pragma once

#include "Level/Scene/WoodType.h"

// The message a placement or an elimination sends to cells and blocks: which cell, and the state
// it takes. A value, copied, never shared.
struct WidgetInfo {
    int row = 0;
    int column = 0;
    Level::Scene::WoodType type = Level::Scene::WoodType::Block;

    WidgetInfo(int row_, int column_, Level::Scene::WoodType type_) : row(row_), column(column_), type(type_) {}
    WidgetInfo(int row_, int column_) : row(row_), column(column_) {}
};
