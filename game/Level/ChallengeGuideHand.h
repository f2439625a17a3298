#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace Level {

// The tutorial's pointing hand: presses on the piece in the tray, drags to its solution cell,
// lets go and returns, every 1.9 s. Made from the template "ChallengeGuideHand" by ChallengeGuideCtrl.
class ChallengeGuideHand : public engine::Component {
  public:
    static constexpr float STROKE_SECONDS = 1.9f;
    static constexpr float PRESSED_SCALE = 0.8f;

    engine::Vec2 startPos;
    engine::Vec2 endPos;
    engine::Node* rectTransform = nullptr;
    engine::Ref<engine::Image> handIamge;  // set in the template
    engine::SequencePtr moveSequence;
    engine::Node* pointRect = nullptr;  // the tap marker, the hand's first child

    void SetHandAction(engine::Vec2 startHandPos, engine::Vec2 endHandPos);
    // Shows or hides the hand and its tap marker; the stroke runs on either way.
    void SetHand(bool enable);
    void KillSequence();
    void OnDestroy() override { KillSequence(); }

  private:
    void PlayMoveAnim();
    void SetSprite(bool pressed);
};

}  // namespace Level
