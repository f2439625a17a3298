#pragma once

#include <functional>

#include "engine/Object.h"
#include "ui/Dialog.h"

// A modal "please wait" dialog that the back key cannot close: StartLoading/EndLoading bracket a
// wait, ShowDialog shows a panel for a fixed time. Offered to any screen that has to wait.
class LoadingDialog : public Dialog<> {
public:
    static constexpr const char* LOADING_TEMPLATE = "LoadingDialog";
    static constexpr const char* PANEL_TEMPLATE = "LoadingPanel";

    // Opens the loading dialog unless one is open; returns the open one (none without a template).
    static LoadingDialog* StartLoading();
    // Ends the loading dialog: atOnce removes it without animation or callbacks, else it closes.
    static void EndLoading(bool atOnce);
    // Opens the loading panel and closes it after dismissTime seconds of game time, then calls
    // dismissCallback.
    static LoadingDialog* ShowDialog(float dismissTime, std::function<void()> dismissCallback);

    static void ResetStatics();

protected:
    bool HandleBackEvent() override { return true; }

private:
    static LoadingDialog* Open(const char* templateName);
    static engine::Ref<LoadingDialog> loadingPanel;
};
