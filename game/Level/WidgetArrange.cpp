#include "Level/WidgetArrange.h"

#include "Level/Scene/Widget.h"
#include "engine/Node.h"

namespace Level {

void WidgetArrange::AddWidgetList(Scene::Widget* widget) {
    widgetsList.emplace_back(widget);
}

// The level check keeps every level at 4 to 8 pieces. Fewer simply leave columns empty; more
// would share the upper row's columns rather than be placed off the tray.
void WidgetArrange::Arrange() {
    engine::Node* tray = parentRect.Get();
    const float width = tray ? tray->Size().x : 0.0f;
    for (size_t k = 0; k < widgetsList.size(); ++k) {
        Scene::Widget* widget = widgetsList[k].Get();
        if (!widget) continue;
        if (engine::Node* first = widget->node->GetChild(0)) first->localScale = {1, 1, 1};
        const int column = int(k % COLUMNS);
        const float x = -3.0f * width / 8.0f + float(column) * width / 4.0f;
        const float rise = RISE_PER_BLOCK * float(widget->boxHighCount);
        const float y = k < size_t(COLUMNS) ? LOWER_ROW_BASE + rise : UPPER_ROW_BASE + rise;
        widget->node->anchoredPosition = {x, y};
        widget->SetOldPos({x, y});
    }
}

}  // namespace Level
