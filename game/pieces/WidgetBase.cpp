/*
 * Moves a piece between its tray slot, the hand and a board. Init comes first: it measures the
 * shape and records the tray slot that ResetPosition flies back to. During a hold two nodes share
 * the work, the piece node following the pointer while the move child adds the lift. The centre
 * cell is therefore the sum of both positions and boxCentrePosition; ReferencePoint computes that
 * sum and SetPosition solves it for the node.
 */
#include "pieces/WidgetBase.h"

#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyBlock.h"

using engine::Vec2;
using engine::Vec3;

void WidgetBase::OnDestroy() {
    // A piece that goes away mid-hold must not leave its shadow behind on the board.
    if (WidgetShadow* shadow = mainShadow.Get()) engine::Engine::Get().Destroy(shadow->node);
}

void WidgetBase::Init(int id_, float boxWidth_) {
    boxWidth = boxWidth_;
    id = id_;
    rectTransform = node;
    if (engine::Node* canvasNode = engine::Engine::Get().Find("Canvas")) canvas = canvasNode->GetComponent<engine::Canvas>();
    const WidgetConfig* shape = WidgetData::Instance()->Config(id);
    // An unknown id leaves an empty config, so both counts below become 0.
    config = shape ? *shape : WidgetConfig{};
    group = node->GetComponent<engine::CanvasGroup>();
    showSequence = engine::tween::NewSequence(node);
    boxWidthCount = config.empty() ? 0 : int(config[0].size());
    boxHighCount = int(config.size());
    centreXIndex = boxWidthCount / 2;
    centreYIndex = boxHighCount / 2;
    // An even count has no middle cell, and the halved index picks the right or lower of the
    // middle two. A shape 2 wide and 3 high with boxWidth 94 gets (47, 0).
    boxCentrePosition = {boxWidthCount % 2 == 0 ? boxWidth * 0.5f : 0.0f, boxHighCount % 2 == 0 ? boxWidth * -0.5f : 0.0f};
    // The slot is read from the node as it stands, so it must already hang under its tray parent.
    oldParentTransform = node->Parent();
    oldPosition = node->anchoredPosition;
    rotation = node->EulerAngles();
    // The move child spans the shape at board size, so the lift keeps the piece's lower edge two
    // cells above the finger whatever its height.
    if (moveChild) moveChild->SetSize(float(boxWidthCount) * boxWidth, float(boxHighCount) * boxWidth);
}

void WidgetBase::SetPosition(engine::Node* parent, Vec2 position) {
    node->SetParent(parent, true);
    // For position (100, 0), a centre offset of (47, 0) and an unmoved child, the node goes to
    // (53, 0).
    node->anchoredPosition = position - boxCentrePosition - (moveChild ? moveChild->anchoredPosition : Vec2{});
}

void WidgetBase::SetPositionAction(engine::Node* parent, Vec2 position, std::function<void()> onComplete) {
    node->SetParent(parent, true);
    const Vec2 to = position - boxCentrePosition - (moveChild ? moveChild->anchoredPosition : Vec2{});
    engine::tween::MoveLocal(node, Vec3(to, 0), 0.1f)->OnComplete(std::move(onComplete));
}

void WidgetBase::ResetPosition() {
    // The lift may still be running after a quick release; finishing it first keeps it from
    // competing with the flight back.
    KillSequence();
    node->SetParent(oldParentTransform.Get(), true);
    if (moveChild) engine::tween::MoveLocal(moveChild, Vec3(0, 0, 0), 0.2f);
    // The two looks are swapped only on landing, so the moving blocks stay visible during the
    // flight.
    engine::tween::MoveLocal(node, Vec3(oldPosition, 0), 0.2f)->OnComplete([this] {
        if (staticChild) staticChild->SetActive(true);
        if (moveChild) moveChild->SetActive(false);
    });
    for (auto& block : blocks) {
        if (block) block->BackShowWoodyBlock();
    }
}

// A piece two rows high with boxWidth 94 gives 188 + 94 = 282: its middle is 282 above the finger
// and its lower edge 188.
float WidgetBase::Lift() const { return boxWidth * 2.0f + (moveChild ? moveChild->Size().y : 0.0f) * 0.5f; }

engine::Node* WidgetBase::CanvasNode() const { return canvas ? canvas->node : node->Root(); }

Vec2 WidgetBase::ReferencePoint() const {
    const Vec2 local = node->anchoredPosition + (moveChild ? moveChild->anchoredPosition : Vec2{}) + boxCentrePosition;
    engine::Node* canvasNode = CanvasNode();
    // In a hold the canvas node is the parent, so the sum is already in its coordinates.
    if (node->Parent() == canvasNode) return local;
    // Not held (a test, or a release during a flight): the same point, seen from the canvas node.
    const Vec2 world = node->Parent() ? node->Parent()->TransformPoint(local) : local;
    return canvasNode ? canvasNode->InverseTransformPoint(world) : world;
}

void WidgetBase::DownCallBack() {
    KillSequence();
    // OnDrag writes canvas coordinates into anchoredPosition, which is only right with the canvas
    // node as parent.
    node->SetParent(CanvasNode(), true);
    if (staticChild) staticChild->SetActive(false);
    if (moveChild) {
        moveChild->SetActive(true);
        engine::tween::MoveLocal(moveChild, Vec3(pressPoint.x, pressPoint.y + Lift(), 0), 0.1f);
    }
    for (auto& block : blocks) {
        if (block) block->ShowWoodyBlock();
    }
    // The press point cancels out between node and child. Pressed at (20, -10) and dragged to
    // (300, 400), the node goes to (280, 410), and the child's (20, -10 + Lift) puts the blocks'
    // middle at (300, 400 + Lift).
    dragOffset = -pressPoint;
}

void WidgetBase::OnPointerDown(const engine::PointerEvent& event) {
    // A press with a second finger down neither lifts the piece nor makes a shadow; lockDrag stays
    // set for the drag and release handlers to check.
    lockDrag = event.touchCount > 1;
    if (lockDrag) return;
    Vec2 local;
    if (!engine::Canvas::ScreenPointToLocalPoint(node, event.position, local)) return;
    pressPoint = local;
    dragOffset = local;
    DownCallBack();
    CreateShadow();
}

void WidgetBase::OnDrag(const engine::PointerEvent& event) {
    Vec2 q;
    if (!engine::Canvas::ScreenPointToLocalPoint(CanvasNode(), event.position, q)) return;
    node->anchoredPosition = q + dragOffset;
}

void WidgetBase::CreateShadow() {
    engine::Engine& e = engine::Engine::Get();
    engine::Node* shadowParent = e.Find("WidgetShadows");
    engine::Node* shadowNode = e.resources().Instantiate(widgetShadowPre, shadowParent ? shadowParent : CanvasNode());
    if (!shadowNode) return;
    WidgetShadow* shadow = shadowNode->GetComponent<WidgetShadow>();
    if (!shadow) return;
    // Stored before the outlines are built, so OnDestroy finds the shadow even if the steps below
    // stop early.
    mainShadow = shadow;
    shadowNode->SetPosition(node->Position());
    shadow->Init(id, boxWidth);
    shadowNode->SetSize(node->Size());
    engine::Node* outlines = shadowNode->GetChild(0);
    if (!outlines) return;
    for (auto& block : blocks) {
        if (!block) continue;
        // WidgetShadow::Start gathers the outline images a single time, so they have to be in
        // place before it runs.
        engine::Node* outline = e.resources().Instantiate(blockShadowPre, outlines);
        if (!outline) continue;
        outline->localScale = {block->endScale, block->endScale, block->endScale};
        // Rows count downwards while y grows upwards, hence the minus: column -1, row 1 at
        // boxWidth 94 lies at (-94, -94) from the centre cell.
        outline->anchoredPosition = {boxCentrePosition.x + boxWidth * float(block->columnNum),
                                     boxCentrePosition.y - boxWidth * float(block->rowNum)};
    }
}

void WidgetBase::AddBlockList(WoodyBlock* block) {
    for (auto& b : blocks) {
        if (b.Get() == block) return;
    }
    blocks.emplace_back(block);
}

void WidgetBase::CloseShadow() {
    for (auto& block : blocks) {
        if (block) block->CLoseShadow();
    }
}

void WidgetBase::SetAlpha(float alpha) {
    if (group) group->alpha = alpha;
}

void WidgetBase::KillSequence() {
    if (showSequence) showSequence->Kill(false);
    engine::tween::KillTweensOf(node, true);
    if (moveChild) engine::tween::KillTweensOf(moveChild, true);
}
