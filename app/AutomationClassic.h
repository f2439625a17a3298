#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

class WidgetBase;

// The classic mode's part of the automation protocol, and the piece drag both modes share: the
// "drag_piece" command dispatches on its mode here, the challenge registers how to find its pieces.
namespace app {

class AutomationDriver;

void RegisterClassicAutomation(AutomationDriver& driver);

// A canvas point on which a press hits the piece.
engine::Vec2 PiecePressAt(const WidgetBase& piece);
// Where the piece's reference point rides relative to the finger once its lift has finished.
engine::Vec2 PieceDropOffset(const WidgetBase& piece);
// Presses the piece, waits for its lift, moves the finger in steps so that the reference point lands
// on `to` (canvas coordinates), and releases there unless release is false. False when the piece
// went away during the drag (the finger then stays where it was).
bool DragPieceTo(AutomationDriver& driver, WidgetBase& piece, engine::Vec2 to, bool release, int steps = 10);

// The piece I of the challenge level for drag_piece's "challenge" mode; nullptr when there is none.
using PieceFinder = std::function<WidgetBase*(int index)>;
void SetChallengePieceFinder(PieceFinder finder);

}  // namespace app
