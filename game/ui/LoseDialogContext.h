#pragma once

#include "ui/DialogContext.h"

// The final score of a classic game, for the lose dialog and the challenge-unlock dialog.
// Built by LoseDialog::ShowDialog and ChallengeUnlockDialog::ShowDialog.
class LoseDialogContext : public DialogContext {
public:
    LoseDialogContext() = default;
    explicit LoseDialogContext(int score_) : score(score_) {}
    int score = 0;
};
