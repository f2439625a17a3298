/*
 * Carries a challenge piece from press to release: the press takes a fitted piece off the board,
 * the drag updates its ghost, and the release either fits it or sends it back to the tray.
 * LevelController judges each drop, and the base class does the shared lifting and moving. Input
 * is gated by isHint for copies that show a solution, and by guideLocked with lockDrag while the
 * tutorial is pending.
 */
#include "Level/Scene/Widget.h"

#include "Level/ChallengeGuideCtrl.h"
#include "Level/LevelController.h"
#include "art/PieceGlow.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyWidgetCreateCtrl.h"

namespace Level::Scene {

namespace {
constexpr float HINT_ALPHA = 0.5f;
constexpr float HINT_SECONDS = 1.0f;
// The mark's halo around the tray picture, in layout units, and its slow breathing.
constexpr float MARK_MARGIN = 24.0f;
constexpr float MARK_LOW_ALPHA = 0.45f;
constexpr float MARK_BREATH_SECONDS = 0.8f;

ChallengeGuideCtrl* GuideCtrl() {
    LevelController* controller = LevelController::Instance();
    return controller ? controller->challengeGuideCtrl.Get() : nullptr;
}
}  // namespace

// A saved 0, also the default when nothing is saved, means the first challenge is still pending,
// so the piece starts with both locks on.
void Widget::Awake() {
    if (engine::Engine::Get().settings().GetInt(GameDefine::FIRST_CHALLENGE, 0) == 0) {
        lockDrag = true;
        guideLocked = true;
    }
}

void Widget::DownCallBack() {
    WidgetBase::DownCallBack();
    LevelController* controller = LevelController::Instance();
    // A filled coverWoods means the piece was fitted, so it must leave the board before a new drop
    // is judged.
    if (coverWoods && controller) controller->RemoveWidget(this);
    if (ChallengeGuideCtrl* guide = GuideCtrl()) guide->PauseGuide();
}

void Widget::OnPointerDown(const engine::PointerEvent& event) {
    if (isHint) return;
    // In the tutorial a piece moves once the hand has shown it where it goes.
    LevelController* controller = LevelController::Instance();
    if (guideLocked && controller && controller->isGuideState) return;
    WidgetBase::OnPointerDown(event);
}

void Widget::OnDrag(const engine::PointerEvent& event) {
    if (isHint || lockDrag) return;
    WidgetBase::OnDrag(event);
    if (LevelController* controller = LevelController::Instance()) {
        controller->CombineWidgetShadow(this, ReferencePoint(), mainShadow.Get());
    }
}

void Widget::OnPointerUp(const engine::PointerEvent&) {
    // Runs before the early return, so a guide paused by the press continues even when this piece
    // may not move.
    if (ChallengeGuideCtrl* guide = GuideCtrl()) guide->ContinueGuide();
    if (isHint || lockDrag) return;
    KillSequence();
    LevelController* controller = LevelController::Instance();
    // With no controller or a refused drop the piece returns to the tray; the ghost is destroyed
    // either way.
    if (controller && controller->CombineWidget(this, ReferencePoint())) {
        CloseShadow();
        SetTrayHitArea(false);
    } else {
        ResetPosition();
    }
    DestroyShadow();
}

void Widget::ResetPosition() {
    SetTrayHitArea(true);
    WidgetBase::ResetPosition();
}

void Widget::ResetBtnAction() {
    if (LevelController* controller = LevelController::Instance()) controller->RemoveWidget(this);
    ResetPosition();
}

void Widget::HintMove(engine::Vec2 point) {
    isHint = true;
    SetAlpha(HINT_ALPHA);
    // It lies on the board for the rest of the level; presses go through it.
    if (group) group->blocksRaycasts = false;
    // Subtracting the box centre puts that centre, not the node's origin, on point: point (100,
    // 50) with centre (30, -10) sends the node to (70, 60).
    engine::tween::MoveLocal(node, engine::Vec3(point - boxCentrePosition, 0), HINT_SECONDS);
    engine::tween::RotateTo(node, rotation, HINT_SECONDS);
}

void Widget::MarkHinted() {
    // A second call, or a piece without a tray picture, changes nothing.
    if (hintMark || !staticChild) return;
    const WoodyWidgetCreateCtrl* create = WoodyWidgetCreateCtrl::Instance();
    const float cell = create ? float(create->startBoxWidth) : 56.0f;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "hint_mark";
    sprite->bitmap = game::art::PaintPieceGlow(config, cell, MARK_MARGIN);
    engine::Node* mark = staticChild->AddChild("HintMark");
    mark->sizeDelta = {float(sprite->bitmap->width), float(sprite->bitmap->height)};
    mark->SetAsFirstSibling();  // under the tiles and the shade they cast
    auto* image = mark->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    engine::tween::FadeImage(image, MARK_LOW_ALPHA, MARK_BREATH_SECONDS)->SetLoops(-1, engine::LoopType::Yoyo);
    hintMark = mark;
}

void Widget::ReleaseGuideLock() {
    // Both locks must go: guideLocked stops the press, lockDrag the drag and the drop.
    guideLocked = false;
    SetLockDrag(false);
}

void Widget::SetTrayHitArea(bool enabled) {
    if (auto* hit = node->GetComponent<engine::Image>()) hit->raycastTarget = enabled;
}

void Widget::DestroyShadow() {
    if (WidgetShadow* shadow = mainShadow.Get()) engine::Engine::Get().Destroy(shadow->node);
    mainShadow.Reset();
}

}  // namespace Level::Scene
