/*
 * Creates, replaces and removes the tutorial hand. The hand is held through a reference that may
 * be empty, so each method checks it first and does nothing to a hand that is not there.
 */
#include "Level/ChallengeGuideCtrl.h"

#include "Level/ChallengeGuideHand.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"

namespace Level {

void ChallengeGuideCtrl::FinishCurStage(engine::Vec2 startHandPos, engine::Vec2 endHandPos) {
    if (engine::Node* old = hand.Get()) engine::Engine::Get().Destroy(old);
    // Cleared before ExecuteGuide, which may create no new hand and would otherwise go on to use
    // the one just destroyed.
    hand.Reset();
    ExecuteGuide(startHandPos, endHandPos);
}

void ChallengeGuideCtrl::ExecuteGuide(engine::Vec2 startHandPos, engine::Vec2 endHandPos) {
    engine::Engine& e = engine::Engine::Get();
    // A hand is made only while the FIRST_CHALLENGE setting reads 0, which is also the result when
    // it was never stored.
    if (e.settings().GetInt(GameDefine::FIRST_CHALLENGE, 0) == 0) {
        hand = e.resources().Instantiate(HAND_TEMPLATE, e.Find("Canvas"));
    }
    if (engine::Node* handNode = hand.Get()) {
        if (auto* guideHand = handNode->GetComponent<ChallengeGuideHand>())
            guideHand->SetHandAction(startHandPos, endHandPos);
    }
}

void ChallengeGuideCtrl::FinishAllGuide() {
    if (engine::Node* old = hand.Get()) engine::Engine::Get().Destroy(old);
    hand.Reset();
}

void ChallengeGuideCtrl::PauseGuide() {
    if (engine::Node* handNode = hand.Get()) {
        if (auto* guideHand = handNode->GetComponent<ChallengeGuideHand>()) guideHand->SetHand(false);
    }
}

void ChallengeGuideCtrl::ContinueGuide() {
    if (engine::Node* handNode = hand.Get()) {
        if (auto* guideHand = handNode->GetComponent<ChallengeGuideHand>()) guideHand->SetHand(true);
    }
}

}  // namespace Level
