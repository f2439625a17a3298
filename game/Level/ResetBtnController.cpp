#include "Level/ResetBtnController.h"

#include "Level/Scene/Widget.h"
#include "engine/Node.h"

namespace Level {

void ResetBtnController::Start() {
    resetBtn = GetComponent<engine::Button>();
    if (engine::Button* button = resetBtn.Get()) clickId = button->onClick.Add([this] { OnResetClick(); });
}

void ResetBtnController::OnDestroy() {
    if (engine::Button* button = resetBtn.Get()) button->onClick.Remove(clickId);
}

void ResetBtnController::AddGridWidgetList(Scene::Widget* widget) {
    for (const auto& held : onGridWidgetList) {
        if (held.Get() == widget) return;
    }
    onGridWidgetList.emplace_back(widget);
}

void ResetBtnController::OnResetClick() {
    // The list is copied: a piece's reset must not be able to change what is walked.
    const auto pieces = onGridWidgetList;
    for (const auto& piece : pieces) {
        if (Scene::Widget* widget = piece.Get()) widget->ResetBtnAction();
    }
    ClearList();
}

}  // namespace Level
