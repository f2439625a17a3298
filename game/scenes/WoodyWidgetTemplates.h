#pragma once

namespace engine {
class Node;
class Resources;
}  // namespace engine
class WidgetBase;

// The object templates of pieces, blocks, tray tiles, shadows, classic cells and the tutorial hand,
// by the paths the game loads them from ("WoodyWidgets/...", "GuideHand").
namespace game::scenes {

void RegisterWoodyWidgetTemplates(engine::Resources& resources);

// The node structure every piece template shares: a transparent hit area the size of the tray
// square, an alpha group, the static child (tray tiles) and the move child (blocks at board size).
// Fills piece's staticChild and moveChild; used by the classic and the challenge piece templates.
void BuildPieceTemplate(engine::Node& root, WidgetBase& piece);

}  // namespace game::scenes
