#include "pieces/WoodyWidget.h"

#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "pieces/WidgetShadow.h"

void WoodyWidget::DownCallBack() {
    if (MainGameController* controller = MainGameController::Instance()) controller->PauseGuide();
    WidgetBase::DownCallBack();
}

// A piece on its way onto the board or out of the tray belongs to nobody's hand: taking it again
// would hand its blocks to the board twice or leave a shadow without a piece.
bool WoodyWidget::TakesInput() const { return !landing && !removing && !node->IsDestroyPending(); }

void WoodyWidget::OnPointerDown(const engine::PointerEvent& event) {
    held = false;
    if (!TakesInput()) return;
    WidgetBase::OnPointerDown(event);
    held = !lockDrag;
}

void WoodyWidget::OnDrag(const engine::PointerEvent& event) {
    if (lockDrag || !held || !TakesInput()) return;
    WidgetBase::OnDrag(event);
    if (MainGameController* controller = MainGameController::Instance())
        controller->CombineWidgetShadow(this, controller->FromCanvas(ReferencePoint()), mainShadow.Get());
}

void WoodyWidget::OnPointerUp(const engine::PointerEvent&) {
    if (lockDrag || !held) return;
    held = false;
    MainGameController* controller = MainGameController::Instance();
    if (controller && controller->CombineWidget(this, controller->FromCanvas(ReferencePoint()))) CloseShadow();
    else ResetPosition();
    DestroyShadow();
    if (controller) controller->ContinueGuide();
}

void WoodyWidget::ScaleAndRemove() {
    removing = true;
    engine::tween::ScaleTo(node, 0.0f, 0.3f)->SetEase(engine::Ease::InBack)->OnComplete([this] {
        engine::Engine::Get().Destroy(node);
    });
}

void WoodyWidget::Remove() { engine::Engine::Get().Destroy(node); }

void WoodyWidget::DestroyShadow() {
    if (WidgetShadow* shadow = mainShadow.Get()) engine::Engine::Get().Destroy(shadow->node);
    mainShadow.Reset();
}
