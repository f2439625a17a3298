#pragma once

#include "ui/DialogContext.h"

// The coins won with a challenge level, for the win and completed-challenge dialogs.
// Built by WinDialog::ShowDialog and CompletedChallengeDialog::ShowDialog.
class WinDialogContext : public DialogContext {
public:
    WinDialogContext() = default;
    explicit WinDialogContext(int money_) : money(money_) {}
    int money = 0;
};
