/*
 * Builds panels under the scene's canvas and remembers a reference to each, so that those still
 * alive can be listed by name.
 */
#include "ui/DialogBlock.h"

#include <algorithm>

#include "engine/Engine.h"

namespace {
std::vector<engine::Ref<engine::Node>> panels;
}

engine::Node* DialogBlock::CreateDialog(const std::string& name) {
    engine::Engine& engine = engine::Engine::Get();
    engine::Node* canvas = engine.Find("Canvas");
    if (!canvas) return nullptr;
    engine::Node* panel = engine.resources().Instantiate(TEMPLATE_FOLDER + name, canvas);
    if (panel) {
        // Entries whose panel is gone are cleared out whenever a new one is added, which keeps the
        // list short; the survivors stay in order.
        panels.erase(std::remove_if(panels.begin(), panels.end(), [](const auto& p) { return !p; }), panels.end());
        panels.emplace_back(panel);
    }
    return panel;
}

std::vector<std::string> DialogBlock::LivePanelNames() {
    std::vector<std::string> names;
    for (const auto& panel : panels) {
        // A panel already marked for destruction still has a valid reference, so it needs its own
        // test to be left out.
        if (panel && !panel->IsDestroyPending()) names.push_back(panel->name);
    }
    return names;
}

void DialogBlock::ResetStatics() { panels.clear(); }
