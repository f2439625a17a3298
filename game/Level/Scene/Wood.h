#pragma once

#include "Level/Scene/WoodType.h"
#include "classic/WidgetInfo.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

namespace Level::Scene {

// One board cell: its place on the board and its state. The classic controller and the challenge
// board create the cells and set rowNum, columnNum and type directly before InitPosition.
class Wood : public engine::Component {
public:
    int rowNum = 0;
    int columnNum = 0;
    WoodType type = WoodType::Empty;
    float woodWidth = 118.0f;
    engine::Node* rectTransform = nullptr;

    void Awake() override;
    // Puts the cell under parent at (woodWidth * position / 2): position counts half cells.
    void InitPosition(engine::Node* parent, engine::Vec2 position, int width);
    // Challenge boards only: the cell's picture follows its place on the board.
    void SetLocation(int row, int column);
    // The cell takes info.type when the message names its own row and column.
    void OnEliminate(const WidgetInfo& info);
    void Reset() { type = WoodType::Empty; }

private:
    engine::Node* leftFrame = nullptr;
    engine::Node* rightFrame = nullptr;
    engine::Node* topFrame = nullptr;
    engine::Node* bottomFrame = nullptr;
};

}  // namespace Level::Scene
