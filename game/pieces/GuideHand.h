#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Node;
class Image;
}  // namespace engine

// The pointing hand of the classic tutorial: it loops a drag gesture from a tray piece to the
// target cell while the ghost piece blinks there. Set up by the classic controller's guide boards,
// paused while the player holds a piece.
class GuideHand : public engine::Component {
public:
    engine::SequencePtr moveSequence;
    engine::Node* rectTransform = nullptr;
    engine::Node* pointRect = nullptr;
    engine::Image* image = nullptr;
    float offsetX = 50.0f;
    float offsetY = -25.0f;

    void Init(engine::Vec2 startPosition, engine::Vec2 endPosition, engine::Node* widget);
    void PauseShow();
    void ContinueShow();
    void KillSequence();
};
