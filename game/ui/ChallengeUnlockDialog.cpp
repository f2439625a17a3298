/*
 * Shows a score and sends both buttons to the "Main" scene. Handlers are wired on enable and
 * removed on disable, so enabling again does not stack duplicates.
 */
#include "ui/ChallengeUnlockDialog.h"

#include <string>

#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"

ChallengeUnlockDialog* ChallengeUnlockDialog::ShowDialog(int score) {
    return dynamic_cast<ChallengeUnlockDialog*>(DialogUtil::ShowDialogWithContext(TEMPLATE, LoseDialogContext(score)));
}

void ChallengeUnlockDialog::Show() {
    Dialog<LoseDialogContext>::Show();
    // ShowWithContext stores the context before it calls Show, so the score is already set here.
    if (scoreText) scoreText->text = std::to_string(dialogContext.score);
}

void ChallengeUnlockDialog::OnEnable() {
    wiring.Wire(homeButton, [this] { GoHome(); });
    wiring.Wire(closeButton, [this] { GoHome(); });
}

void ChallengeUnlockDialog::OnDisable() { wiring.UnwireAll(); }

void ChallengeUnlockDialog::GoHome() { LoadSceneUtil::LoadScene("Main"); }
