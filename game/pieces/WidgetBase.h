#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classic/WidgetData.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Node;
class Canvas;
class CanvasGroup;
}  // namespace engine

class WoodyBlock;
class WidgetShadow;

// The draggable piece of both modes: set-up from the shape catalogue, the lift on a press, the
// drag, the flight back to the tray and the flight onto a board. The factory builds it; the
// classic piece WoodyWidget and the challenge piece Widget decide what a release means.
class WidgetBase : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IDragHandler,
                   public engine::IPointerUpHandler {
public:
    int id = 0;
    engine::Node* staticChild = nullptr;  // the tray look (set by the template)
    engine::Node* moveChild = nullptr;    // the blocks at board size (set by the template)
    WidgetConfig config;
    int centreXIndex = 0;
    int centreYIndex = 0;
    engine::Node* rectTransform = nullptr;
    engine::Vec2 boxCentrePosition;  // from the piece's middle to the middle of its centre cell
    int boxWidthCount = 0;
    int boxHighCount = 0;
    std::vector<engine::Ref<WoodyBlock>> blocks;
    std::string widgetShadowPre = "WoodyWidgets/WidgetShadow";
    std::string blockShadowPre = "WoodyWidgets/BlockShadow";
    engine::Ref<WidgetShadow> mainShadow;
    engine::CanvasGroup* group = nullptr;
    float boxWidth = 94.0f;
    engine::Canvas* canvas = nullptr;
    engine::Ref<engine::Node> oldParentTransform;
    engine::Vec2 oldPosition;
    engine::Vec3 rotation;
    engine::Vec2 dragOffset;
    bool lockDrag = false;
    engine::SequencePtr showSequence;

    void OnDestroy() override;

    virtual void Init(int id, float boxWidth);
    virtual void SetOldPos(engine::Vec2 pos) { oldPosition = pos; }
    // Puts the middle of the centre cell on position, under parent.
    virtual void SetPosition(engine::Node* parent, engine::Vec2 position);
    // The same as a 0.1 s flight; onComplete runs when it lands.
    virtual void SetPositionAction(engine::Node* parent, engine::Vec2 position, std::function<void()> onComplete);
    // The flight back to the tray slot.
    virtual void ResetPosition();
    // The lift at the start of a hold.
    virtual void DownCallBack();
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent&) override {}

    void CreateShadow();
    void AddBlockList(WoodyBlock* block);
    void CloseShadow();
    void SetAlpha(float alpha);
    // Stops the sequence; finishes every tween of the node and the move child at once.
    void KillSequence();
    void SetLockDrag(bool value) { lockDrag = value; }

    // How far above the finger the centre cell rides during a hold.
    float Lift() const;
    // The middle of the centre cell, in the canvas node's coordinates.
    engine::Vec2 ReferencePoint() const;
    engine::Node* CanvasNode() const;

protected:
    // The press point in the piece's own coordinates, between the press and the lift.
    engine::Vec2 pressPoint;
};
