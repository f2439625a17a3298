/*
 * Takes a square block through its life: laid out in a piece, lifted, placed, eliminated and
 * returned to the pool. It keeps two layouts, startPosition for the tray and endPosition for the
 * board, and the lift and the flight back tween between them. Elimination runs in a fixed order: a
 * random wait, a move to another parent, the fall, then RevertSelf and the pool. Each movement
 * calls KillSequence first or starts on a block already stopped that way, except when Reset starts
 * the fall directly.
 */
#include "pieces/WoodyBlock.h"

#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/ObjectPool.h"
#include "pieces/SpritesVars.h"

using engine::Vec2;
using engine::Vec3;

void WoodyBlock::Awake() {
    rectTransform = node;
    // Read before SetSize can change it, because RevertSelf restores this size.
    templateSize = node->Size();
}

void WoodyBlock::OnEnable() {
    rectTransform = node;
    moveSequence = engine::tween::NewSequence(node);
}

void WoodyBlock::ResetLocation(int newCentreXNum, int newCentreYNum) {
    // Adds to the present values, so a second call shifts the block again: row -1 with centre row
    // 4 becomes 3.
    rowNum += newCentreYNum;
    columnNum += newCentreXNum;
}

void WoodyBlock::SetStartPosition(Vec2 position) {
    rectTransform = node;
    startPosition = position;
    node->anchoredPosition = position;
}

void WoodyBlock::SetLocalPosition(Vec2 position) { node->anchoredPosition = position; }

void WoodyBlock::SetSize(int width) {
    node->SetSize(float(width), float(width));
    if (bgImage) bgImage->node->SetSize(float(width), float(width));
}

// Related shape ids share a group, such as 7 to 10 in group 4; an unknown id falls back to group
// 0.
int WoodyBlock::ColorIdOf(int shapeId) {
    switch (shapeId) {
        case 1: return 0;
        case 2: case 3: return 1;
        case 4: case 5: return 2;
        case 6: return 3;
        case 7: case 8: case 9: case 10: return 4;
        case 11: case 12: return 5;
        case 13: case 14: return 6;
        case 15: case 16: case 17: case 18: return 7;
        case 19: return 8;
        default: return 0;
    }
}

void WoodyBlock::SetColorId(int shapeId) {
    colorId = ColorIdOf(shapeId);
    ShowColor();
}

void WoodyBlock::InitColorId(int value) {
    // Takes the group itself, not a shape id: 7 here shows block_7, while SetColorId(7) shows
    // block_4.
    colorId = value;
    ShowColor();
}

// The picture follows the colour group, so a restored board looks as it did when it was saved.
void WoodyBlock::ShowColor() {
    if (!bgImage) return;
    // Without a sprite the block keeps the picture it has.
    if (auto sprite = SpritesVars::Instance()->Get(SpritesVars::BlockSpriteName(colorId))) bgImage->sprite = sprite;
}

void WoodyBlock::SetScale(float scale) {
    endScale = scale;
    node->localScale = {scale, scale, scale};
}

void WoodyBlock::OpenShadow() {
    if (shadowObject) shadowObject->SetActive(true);
}

void WoodyBlock::CLoseShadow() {
    if (shadowObject) shadowObject->SetActive(false);
}

void WoodyBlock::KillSequence() {
    if (moveSequence) moveSequence->Kill();
    // Stops tweens where they are instead of finishing them, so the next movement starts from the
    // current position.
    engine::tween::KillTweensOf(node, false);
}

void WoodyBlock::ShowWoodyBlock() {
    KillSequence();
    engine::tween::MoveLocal(node, Vec3(endPosition, 0), 0.2f);
    node->localScale = {endScale, endScale, endScale};
}

void WoodyBlock::BackShowWoodyBlock() {
    KillSequence();
    engine::tween::MoveLocal(node, Vec3(startPosition, 0), 0.1f);
    engine::tween::ScaleTo(node, endScale * START_SCALE, 0.1f);
}

void WoodyBlock::OnPlace() {
    KillSequence();
    engine::tween::ScaleTo(node, endScale, 0.05f)->SetEase(engine::Ease::InQuad);
}

void WoodyBlock::OnEliminate(const WidgetInfo& info) {
    // Only the block on the named cell reacts, and a repeated message for that cell, as from a
    // crossing row and column, is ignored.
    if (isDestroied || info.row != rowNum || info.column != columnNum) return;
    isDestroied = true;
    KillSequence();
    if (MainGameController* controller = MainGameController::Instance()) controller->RemoveBlock(this);
    DelayPlayEliminateAnim();
}

void WoodyBlock::DelayPlayEliminateAnim() {
    if (bgImage) bgImage->raycastTarget = false;
    engine::Engine& e = engine::Engine::Get();
    // Each block draws its own start, so one elimination falls apart scattered over 0.2 s.
    const float wait = e.random().Range(0.0f, 0.2f);
    e.scheduler().RunAfter(this, wait, [this] {
        const float grow = engine::Engine::Get().random().Range(1.5f, 2.0f);
        engine::tween::ScaleTo(node, grow, 0.1f);
        // The new parent comes before the fall is set up, because the fall reads anchoredPosition
        // as its starting point.
        if (engine::Node* pool = node->Root()->Find("DrapBlockPool")) node->SetParent(pool, true);
        PlayEliminateAnimTween();
    });
}

void WoodyBlock::PlayRotateAnim() {
    if (!animator) return;
    OpenShadow();
    const int way = engine::Engine::Get().random().Range(0, 2);
    animator->SetEnabled(true);
    animator->Play(way == 1 ? "BlockAnimR" : "BlockAnim");
}

void WoodyBlock::PlayEliminateAnimTween() {
    PlayRotateAnim();
    const Vec2 from = node->anchoredPosition;
    const int sideways = engine::Engine::Get().random().Range(-400, 400);
    // From (100, 300) with sideways at -150, the fall ends at (-50, -1700).
    engine::tween::JumpAnchored(node, {from.x + float(sideways), from.y - 2000.0f}, 1500.0f, 1, 1.5f, true)
        ->SetEase(engine::Ease::Linear)
        ->OnComplete([this] {
            // Reverting comes before recycling, since the pool only switches a kept node on again.
            // Position, row, column, colour and endScale stay as they were, so whoever takes the
            // block must set them, as CreateWidget does.
            RevertSelf();
            ObjectPool::Instance()->RecycleObj(node);
        });
}

void WoodyBlock::RevertSelf() {
    node->localScale = {1, 1, 1};
    // A restored 8 by 8 block was resized; the pool hands blocks out at the template's size.
    node->SetSize(templateSize);
    if (bgImage) {
        bgImage->node->SetSize(templateSize);
        bgImage->raycastTarget = true;
    }
    isDestroied = false;
    if (animator) animator->Play("BlockNormal");
    CLoseShadow();
}
