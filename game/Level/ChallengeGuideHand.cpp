/*
 * Animates the tutorial hand as one endlessly looping sequence of scaling, moving and sprite
 * changes. SetHandAction stores the end points and restarts it, and SetHand only switches the
 * images.
 */
#include "Level/ChallengeGuideHand.h"

#include "engine/Node.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace Level {

void ChallengeGuideHand::SetHandAction(engine::Vec2 startHandPos, engine::Vec2 endHandPos) {
    // The old loop has to end first, or two sequences would move the same node.
    KillSequence();
    rectTransform = node;
    startPos = startHandPos;
    endPos = endHandPos;
    PlayMoveAnim();
}

void ChallengeGuideHand::SetHand(bool enable) {
    if (engine::Image* image = handIamge.Get()) image->SetEnabled(enable);
    // pointRect is unset until the first PlayMoveAnim, so the first child is looked up directly
    // until then.
    engine::Node* marker = pointRect ? pointRect : node->GetChild(0);
    if (!marker) return;
    if (auto* image = marker->GetComponent<engine::Image>()) image->SetEnabled(enable);
}

void ChallengeGuideHand::KillSequence() {
    if (moveSequence) moveSequence->Kill(false);
    moveSequence.reset();
    if (node) engine::tween::KillTweensOf(node, false);
}

void ChallengeGuideHand::PlayMoveAnim() {
    namespace tw = engine::tween;
    rectTransform->anchoredPosition = startPos;
    pointRect = rectTransform->GetChild(0);
    // Timeline in seconds: press 0 to 0.3, drag 0.4 to 0.9, release 1.0 to 1.3, return 1.4 to 1.9.
    // The end, 1.4 + 0.5, equals STROKE_SECONDS, so change them together.
    moveSequence = tw::NewSequence(rectTransform);
    moveSequence->Insert(0.0f, tw::ScaleTo(rectTransform, PRESSED_SCALE, 0.3f));
    if (pointRect) moveSequence->Insert(0.0f, tw::ScaleTo(pointRect, 1.0f, 0.3f));
    // The callbacks capture this, so the sequence must not outlive the component; OnDestroy kills
    // it.
    moveSequence->InsertCallback(0.3f, [this] { SetSprite(true); });
    moveSequence->Insert(0.4f, tw::MoveLocal(rectTransform, engine::Vec3(endPos, 0), 0.5f));
    moveSequence->Insert(1.0f, tw::ScaleTo(rectTransform, 1.0f, 0.3f));
    if (pointRect) moveSequence->Insert(1.0f, tw::ScaleTo(pointRect, 0.0f, 0.3f));
    moveSequence->InsertCallback(1.3f, [this] { SetSprite(false); });
    moveSequence->Insert(1.4f, tw::MoveLocal(rectTransform, engine::Vec3(startPos, 0), 0.5f));
    moveSequence->SetLoops(-1, engine::LoopType::Restart);
    // The first sprite callback comes at 0.3 s, so the unpressed picture is set here.
    SetSprite(false);
}

void ChallengeGuideHand::SetSprite(bool pressed) {
    engine::Image* image = handIamge.Get();
    if (!image) return;
    const SpritesVars& sprites = *SpritesVars::Instance();
    image->sprite = sprites.Get(pressed ? sprites.guideHandClick : sprites.guideHandNormal);
}

}  // namespace Level
