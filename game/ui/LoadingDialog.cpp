/*
 * Shows waiting dialogs in two independent ways. StartLoading and EndLoading share the static
 * loadingPanel, so repeated starts reuse one dialog and a single end closes it. ShowDialog opens a
 * separate panel that a scheduled task closes.
 */
#include "ui/LoadingDialog.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/DialogUtil.h"

engine::Ref<LoadingDialog> LoadingDialog::loadingPanel;

LoadingDialog* LoadingDialog::Open(const char* templateName) {
    Dialog<>* created = DialogUtil::CreateDialog(templateName);
    auto* dialog = dynamic_cast<LoadingDialog*>(created);
    if (!dialog) {
        // The template was instantiated but is some other dialog, so it is destroyed here rather
        // than left behind with no owner.
        if (created) {
            engine::log::Error(std::string("the template ") + templateName + " does not carry a LoadingDialog");
            engine::Engine::Get().Destroy(created->node);
        }
        return nullptr;
    }
    dialog->Show();
    return dialog;
}

LoadingDialog* LoadingDialog::StartLoading() {
    if (!loadingPanel) loadingPanel = Open(LOADING_TEMPLATE);
    return loadingPanel.Get();
}

void LoadingDialog::EndLoading(bool atOnce) {
    LoadingDialog* panel = loadingPanel.Get();
    if (!panel) return;
    if (atOnce) {
        engine::Engine::Get().Destroy(panel->node);
    } else {
        panel->Close();
    }
    // Dropped at once, even if the close is still animating, so that the next StartLoading opens a
    // fresh dialog.
    loadingPanel.Reset();
}

LoadingDialog* LoadingDialog::ShowDialog(float dismissTime, std::function<void()> dismissCallback) {
    LoadingDialog* dialog = Open(PANEL_TEMPLATE);
    if (!dialog) return nullptr;
    engine::Engine::Get().scheduler().RunAfter(dialog, dismissTime, [dialog, callback = std::move(dismissCallback)] {
        dialog->Close();
        if (callback) callback();
    });
    return dialog;
}

void LoadingDialog::ResetStatics() { loadingPanel.Reset(); }
