/*
 * Plays an endless press, drag and release gesture with a hand picture, showing a ghost piece at
 * the target for part of each round. Init computes both end points and builds the whole loop as
 * one sequence; PauseShow and ContinueShow then hold and resume it, so Init has to come first for
 * them to have a loop to act on.
 */
#include "pieces/GuideHand.h"

#include "engine/Node.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

using engine::Vec2;
using engine::Vec3;

// May be called again for another target: the old loop is killed first, or two sequences would
// pull the same node about. A null widget is allowed and gives the gesture without a ghost.
void GuideHand::Init(Vec2 startPosition, Vec2 endPosition, engine::Node* widget) {
    KillSequence();
    rectTransform = node;
    const Vec2 size = node->Size();
    // The fingertip sits offsetX in from the hand picture's left edge and -offsetY down from its top.
    const Vec2 start{startPosition.x + size.x * 0.5f - offsetX, startPosition.y - (offsetY + size.y * 0.5f)};
    // With the default offsets and a 120 by 100 picture, the node's centre lands 10 right of the
    // point (60 - 50) and 25 below it (-25 + 50).
    const Vec2 end{endPosition.x + size.x * 0.5f - offsetX, endPosition.y - (offsetY + size.y * 0.5f)};
    node->anchoredPosition = start;
    pointRect = node->GetChild(0);
    image = node->GetComponent<engine::Image>();
    // The loop may outlast the ghost, so the callbacks hold this reference and test it on each
    // call instead of keeping a raw pointer.
    engine::Ref<engine::Node> ghost(widget);
    if (widget) widget->SetActive(false);

    SpritesVars* sprites = SpritesVars::Instance();
    engine::Image* hand = image;
    auto setSprite = [hand, sprites](const std::string& name) {
        if (!hand) return;
        if (auto sprite = sprites->Get(name)) hand->sprite = sprite;
    };
    auto showGhost = [ghost](bool visible) {
        if (engine::Node* g = ghost.Get()) g->SetActive(visible);
    };
    engine::Node* self = node;
    engine::Node* marker = pointRect;
    // Times are seconds from the start of a round: press until 0.3, drag from 0.4 to 0.9, release
    // from 1.0 to 1.3, return from 1.4 to 1.9. The ghost is visible from 0.9 to 1.5.
    moveSequence = engine::tween::NewSequence(node);
    moveSequence->Insert(0.0f, engine::tween::ScaleTo(self, 0.8f, 0.3f));
    if (marker) moveSequence->Insert(0.0f, engine::tween::ScaleTo(marker, 1.0f, 0.3f));
    moveSequence->InsertCallback(0.3f, [setSprite, sprites] { setSprite(sprites->guideHandClick); });
    moveSequence->Insert(0.4f, engine::tween::MoveLocal(self, Vec3(end, 0), 0.5f));
    moveSequence->InsertCallback(0.9f, [showGhost] { showGhost(true); });
    moveSequence->Insert(1.0f, engine::tween::ScaleTo(self, 1.0f, 0.3f));
    if (marker) moveSequence->Insert(1.0f, engine::tween::ScaleTo(marker, 0.0f, 0.3f));
    moveSequence->InsertCallback(1.3f, [setSprite, sprites] { setSprite(sprites->guideHandNormal); });
    moveSequence->Insert(1.4f, engine::tween::MoveLocal(self, Vec3(start, 0), 0.5f));
    moveSequence->InsertCallback(1.5f, [showGhost] { showGhost(false); });
    // Restarting shows no jump because the round ends as it began: hand at start, full scale,
    // normal sprite, ghost hidden.
    moveSequence->SetLoops(-1, engine::LoopType::Restart);
}

// The ghost is left alone here and keeps the visibility the loop last gave it.
void GuideHand::PauseShow() {
    node->SetActive(false);
    if (moveSequence) moveSequence->Pause();
}

void GuideHand::ContinueShow() {
    node->SetActive(true);
    if (moveSequence) moveSequence->Play();
}

// Passing false stops the motion where it is instead of jumping to its end.
void GuideHand::KillSequence() {
    if (moveSequence) moveSequence->Kill(false);
    engine::tween::KillTweensOf(node, false);
}
