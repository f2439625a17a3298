/*
 * Holds one board cell: Awake looks up its frame nodes, InitPosition sizes and places it,
 * SetLocation picks its picture, and OnEliminate updates its state.
 */
#include "Level/Scene/Wood.h"

#include "engine/Node.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace Level::Scene {

void Wood::Awake() {
    rectTransform = node;
    leftFrame = node->Find("LeftFrame");
    rightFrame = node->Find("RightFrame");
    topFrame = node->Find("TopFrame");
    bottomFrame = node->Find("BottomFrame");
}

void Wood::InitPosition(engine::Node* parent, engine::Vec2 position, int width) {
    woodWidth = float(width);
    node->SetSize(woodWidth, woodWidth);
    node->SetParent(parent, false);
    // Positions count half cells: with width 118, position (1, -3) lands at (59, -177).
    node->anchoredPosition = {woodWidth * position.x / 2.0f, woodWidth * position.y / 2.0f};
}

void Wood::SetLocation(int row, int column) {
    rowNum = row;
    columnNum = column;
    auto* image = node->GetComponent<engine::Image>();
    if (!image) return;
    image->color = engine::Color::White();
    const auto& names = SpritesVars::Instance()->allWoodSprite;
    // The picture list is read row by row, eight to a row: row 2, column 3 gives index 19.
    const int index = row * 8 + column;
    // A board larger than the catalogue keeps the template's picture rather than reading past it.
    if (index >= 0 && index < int(names.size())) image->sprite = SpritesVars::Instance()->Get(names[size_t(index)]);
}

void Wood::OnEliminate(const WidgetInfo& info) {
    if (info.row == rowNum && info.column == columnNum) type = info.type;
}

}  // namespace Level::Scene
