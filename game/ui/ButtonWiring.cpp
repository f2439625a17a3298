/*
 * Keeps each handler's listener id beside its button, so removal leaves other listeners on that
 * button alone.
 */
#include "ui/ButtonWiring.h"

void ButtonWiring::Wire(engine::Button* button, std::function<void()> onClick) {
    if (!button) return;
    wired.emplace_back(button, button->onClick.Add(std::move(onClick)));
}

void ButtonWiring::UnwireAll() {
    for (auto& [button, id] : wired) {
        if (button) button->onClick.Remove(id);
    }
    wired.clear();
}
