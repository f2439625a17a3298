#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

// Makes the home screen's small panels from the templates under "Dialog/", as children of the
// scene's "Canvas"; they stay off the dialog stack. Called by MainController.
class DialogBlock {
public:
    static constexpr const char* TEMPLATE_FOLDER = "Dialog/";

    // The new panel, or none when there is no "Canvas" or no such template.
    static engine::Node* CreateDialog(const std::string& name);

    // Names of the panels made here that are still alive, oldest first (the automation snapshot).
    static std::vector<std::string> LivePanelNames();
    static void ResetStatics();
};
