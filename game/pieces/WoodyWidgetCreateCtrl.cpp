/*
 * Builds a piece from a shape id with both of its looks in one pass: each filled cell gets a
 * pooled block under the move child and a small tile under the static child. The template's Init
 * runs first, because the loop reads the config and the cell counts it fills. Block positions are
 * worked out twice, at tray and at board spacing, so that the block can later tween between them.
 * The last step chooses which look is visible. An invalid id or an unusable template yields
 * nullptr.
 */
#include "pieces/WoodyWidgetCreateCtrl.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "pieces/ObjectPool.h"
#include "pieces/WidgetBase.h"
#include "pieces/WoodyBlock.h"

using engine::Vec2;

namespace {
constexpr float TILE_SHADOW_X = 94.0f;
constexpr float TILE_SHADOW_Y = -18.0f;
}  // namespace

WoodyWidgetCreateCtrl* WoodyWidgetCreateCtrl::Instance() {
    // No state beyond its constants, so one factory serves every engine of the process.
    static WoodyWidgetCreateCtrl instance;
    return &instance;
}

// Empty neighbours matter only in the middle slot. A row of three there gets MidLeftWidget,
// MidWidget and MidRightWidget; a single cell, empty on both sides, gets MidWidget.
const char* WoodyWidgetCreateCtrl::TileName(WidgetLocationType location, bool leftEmpty, bool rightEmpty) {
    switch (location) {
        case WidgetLocationType::Left: return "LeftWidget";
        case WidgetLocationType::Right:
        case WidgetLocationType::None: return "RightWidget";
        case WidgetLocationType::Mid:
            if (leftEmpty && !rightEmpty) return "MidLeftWidget";
            if (rightEmpty && !leftEmpty) return "MidRightWidget";
            return "MidWidget";
    }
    return "MidWidget";
}

WidgetBase* WoodyWidgetCreateCtrl::CreateWidget(int id, engine::Node* parent, WidgetLocationType location,
                                                bool isChallenge, bool isGuide, bool isEight) {
    if (!WidgetData::IsValidId(id)) {
        engine::log::Warning("CreateWidget: no shape " + std::to_string(id));
        return nullptr;
    }
    engine::Engine& e = engine::Engine::Get();
    const bool big = isChallenge || isEight;
    const float boxWidth = float(big ? challengeBoxWidth : defaultEndBoxWidth);
    const float blockScale = big ? defaultChallengeScale : 1.0f;

    // isEight affects only the cell size and block scale; the template depends on isChallenge
    // alone.
    engine::Node* pieceNode = e.resources().Instantiate(isChallenge ? "WoodyWidgets/Widget" : "WoodyWidgets/WoodyWidget", parent);
    WidgetBase* widget = pieceNode ? pieceNode->GetComponent<WidgetBase>() : nullptr;
    if (!widget) {
        // A node without a WidgetBase would otherwise stay behind under the parent.
        if (pieceNode) e.Destroy(pieceNode);
        return nullptr;
    }
    widget->Init(id, boxWidth);

    // The square is the same for every shape: boxWidth 94 gives 423 times startBoxScale.
    const float side = boxWidth * 4.5f * startBoxScale;
    pieceNode->SetSize(side, side);
    if (widget->staticChild) widget->staticChild->SetSize(side, side);
    pieceNode->SetLocalPosition({0, 0, 0});

    const WidgetConfig& config = widget->config;
    const int countX = widget->boxWidthCount, countY = widget->boxHighCount;
    // Half a cell of shift centres an even count, here at tray spacing and in a and b at board
    // spacing. Two columns at boxWidth 94 have offsets -1 and 0 and land at x = -47 and 47.
    const int f = countX % 2 == 0 ? startBoxWidth / 2 : 0;
    const int g = countY % 2 == 0 ? -(startBoxWidth / 2) : 0;
    const float a = countX % 2 == 0 ? boxWidth * 0.5f : 0.0f;
    const float b = countY % 2 == 0 ? boxWidth * -0.5f : 0.0f;
    const bool rightToLeft = location == WidgetLocationType::Right;

    // Rows are built from the bottom up, and the right slot from right to left, so later tiles lie
    // over the earlier ones below or beside them.
    for (int i = countY - 1; i >= 0; --i) {
        const auto& row = config[size_t(i)];
        const int width = int(row.size());
        for (int k = 0; k < width; ++k) {
            const int c = rightToLeft ? width - 1 - k : k;
            if (row[size_t(c)] != 1) continue;
            // Looks up the same column one row down, so all rows of a shape must be equally long.
            const bool belowEmpty = i == countY - 1 || config[size_t(i + 1)][size_t(c)] == 0;

            engine::Node* blockNode = ObjectPool::Instance()->GetObj("Block");
            WoodyBlock* block = blockNode ? blockNode->GetComponent<WoodyBlock>() : nullptr;
            if (!block) continue;
            blockNode->SetParent(widget->moveChild ? widget->moveChild : pieceNode, false);
            blockNode->localScale = {1, 1, 1};
            block->rowNum = i;
            block->columnNum = c;
            // Turns grid indexes into offsets from the centre cell. In a shape 3 wide and 2 high,
            // row 0, column 2 becomes row -1, column 1, which at boxWidth 94 ends at (94, 47).
            // ResetLocation adds, so the two assignments above must first overwrite what a reused
            // block still carries.
            block->ResetLocation(-(countX / 2), -(countY / 2));
            block->SetColorId(id);
            block->SetEndPosition({a + boxWidth * float(block->columnNum), b - boxWidth * float(block->rowNum)});
            block->SetScale(blockScale);
            const Vec2 trayPosition{float(f + startBoxWidth * block->columnNum), float(g - startBoxWidth * block->rowNum)};
            // This also moves the block there at once. A guide piece starts in the board layout,
            // so its lift and return change no positions.
            block->SetStartPosition(isGuide ? block->endPosition : trayPosition);
            if (belowEmpty) block->OpenShadow();
            widget->AddBlockList(block);

            // The edge of the shape counts as empty.
            const bool leftEmpty = c == 0 || row[size_t(c - 1)] == 0;
            const bool rightEmpty = c == width - 1 || row[size_t(c + 1)] == 0;
            engine::Node* tileParent = widget->staticChild ? widget->staticChild : pieceNode;
            const std::string tilePath = std::string("WoodyWidgets/3DWidget/") + TileName(location, leftEmpty, rightEmpty);
            engine::Node* tile = e.resources().Instantiate(tilePath, tileParent);
            // The block is already listed by now, so a missing tile costs only the tray look of
            // this cell.
            if (!tile) continue;
            tile->localScale = {startBoxScale, startBoxScale, startBoxScale};
            tile->anchoredPosition = trayPosition;
            if (i != countY - 1) continue;
            // Only the bottom row casts side shadows onto the tray; they sit beneath the tile's face.
            if (leftEmpty) {
                if (engine::Node* shadow = e.resources().Instantiate("WoodyWidgets/3DWidget/LeftShadow", tile)) {
                    shadow->SetAsFirstSibling();
                    shadow->anchoredPosition = {-TILE_SHADOW_X, TILE_SHADOW_Y};
                }
            }
            if (rightEmpty) {
                if (engine::Node* shadow = e.resources().Instantiate("WoodyWidgets/3DWidget/RightShadow", tile)) {
                    shadow->SetAsFirstSibling();
                    shadow->anchoredPosition = {TILE_SHADOW_X, TILE_SHADOW_Y};
                }
            }
        }
    }
    if (isGuide) {
        if (widget->staticChild) widget->staticChild->SetActive(false);
        // The blocks are active themselves, so the move child's state decides whether they show.
        // Other pieces keep it off until DownCallBack lifts them.
        if (widget->moveChild) widget->moveChild->SetActive(true);
    } else if (widget->moveChild) {
        widget->moveChild->SetActive(false);
    }
    return widget;
}
