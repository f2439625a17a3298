/*
 * Ties the next button to loading "Game", and home and close to loading "Main", for as long as the
 * dialog is enabled; disabling it drops the handlers.
 */
#include "ui/WinGuideDialog.h"

#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"

WinGuideDialog* WinGuideDialog::ShowDialog() {
    return dynamic_cast<WinGuideDialog*>(DialogUtil::ShowDialog(TEMPLATE));
}

void WinGuideDialog::OnEnable() {
    wiring.Wire(nextButton, [this] { Next(); });
    wiring.Wire(homeButton, [this] { Back(); });
    wiring.Wire(closeButton, [this] { Back(); });
}

void WinGuideDialog::OnDisable() { wiring.UnwireAll(); }

void WinGuideDialog::Next() { LoadSceneUtil::LoadScene("Game"); }

void WinGuideDialog::Back() { LoadSceneUtil::LoadScene("Main"); }
