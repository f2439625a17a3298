#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

// The click handlers one screen component added to its buttons, so that it removes exactly those
// when it becomes inactive. Used by the dialogs, panels and the home screen.
class ButtonWiring {
public:
    // Adds onClick to button (nothing when the button is gone).
    void Wire(engine::Button* button, std::function<void()> onClick);
    void Wire(const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
        Wire(button.Get(), std::move(onClick));
    }
    // Removes every handler added since the last call.
    void UnwireAll();
    bool Empty() const { return wired.empty(); }

private:
    std::vector<std::pair<engine::Ref<engine::Button>, engine::Listeners::Id>> wired;
};
