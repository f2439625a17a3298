#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

namespace Level {

// The challenge tutorial's hand: made for each piece the tutorial hints, hidden while a piece is
// held, removed when the tutorial ends. LevelController adds it to its own object and drives it.
class ChallengeGuideCtrl : public engine::Component {
  public:
    static constexpr const char* HAND_TEMPLATE = "ChallengeGuideHand";

    engine::Ref<engine::Node> hand;

    // A new hand stroking from startHandPos to endHandPos (canvas coordinates).
    void FinishCurStage(engine::Vec2 startHandPos, engine::Vec2 endHandPos);
    void FinishAllGuide();
    void PauseGuide();
    void ContinueGuide();

  private:
    void ExecuteGuide(engine::Vec2 startHandPos, engine::Vec2 endHandPos);
};

}  // namespace Level
