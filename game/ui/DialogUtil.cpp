/*
 * Turns a dialog name into a live object: the name is checked against the known templates,
 * instantiated as a root and searched for its dialog component, and each failure gives null.
 * ShowDialog opens the result through the virtual Show, so a dialog's own override takes part.
 */
#include "ui/DialogUtil.h"

#include "engine/Engine.h"
#include "engine/Log.h"

Dialog<>* DialogUtil::CreateDialog(const std::string& dialogName) {
    if (dialogName.empty()) return nullptr;
    engine::Engine& engine = engine::Engine::Get();
    const std::string path = TEMPLATE_FOLDER + dialogName;
    if (!engine.resources().HasTemplate(path)) return nullptr;
    engine::Node* root = engine.resources().Instantiate(path, nullptr);
    if (!root) return nullptr;
    auto* dialog = root->GetComponent<Dialog<>>();
    if (!dialog) {
        engine::log::Warning("dialog template without a dialog: " + path);
        // The rejected root is destroyed here, and the null dialog returned below tells the caller
        // that nothing was made.
        engine.Destroy(root);
    }
    return dialog;
}

Dialog<>* DialogUtil::ShowDialog(const std::string& dialogName) {
    Dialog<>* dialog = CreateDialog(dialogName);
    if (dialog) dialog->Show();
    return dialog;
}

void DialogUtil::Discard(Dialog<>* dialog) {
    // A template of the wrong kind would otherwise stay on screen, unopened, over the game.
    if (dialog) engine::Engine::Get().Destroy(dialog->node);
}
