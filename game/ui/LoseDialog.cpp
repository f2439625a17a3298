/*
 * Shows the final score with its sound, and leads from there to the home scene or a new game. Both
 * ways out wait for the interstitial's callback before acting.
 */
#include "ui/LoseDialog.h"

#include <string>

#include "ads/AdMediation.h"
#include "audio/SoundHelper.h"
#include "classic/MainGameController.h"
#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"

LoseDialog* LoseDialog::ShowDialog(int score) {
    return dynamic_cast<LoseDialog*>(DialogUtil::ShowDialogWithContext(TEMPLATE, LoseDialogContext(score)));
}

void LoseDialog::OnEnable() {
    wiring.Wire(homeButton, [this] { GoHome(); });
    wiring.Wire(closeButton, [this] { GoHome(); });
    wiring.Wire(retryButton, [this] { Retry(); });
}

void LoseDialog::OnDisable() { wiring.UnwireAll(); }

void LoseDialog::Show() {
    Dialog<LoseDialogContext>::Show();
    if (scoreText) scoreText->text = std::to_string(dialogContext.score);
    SoundHelper::PlaySound("game_over");
}

void LoseDialog::GoHome() {
    // Needs no reference to the dialog, since the callback touches none of its members.
    AdMediation::ShowInterstitial([] { LoadSceneUtil::LoadScene("Main"); });
}

void LoseDialog::Retry() {
    const engine::Ref<LoseDialog> self(this);
    AdMediation::ShowInterstitial([self] {
        if (!self) return;
        // The game is reset from Close's callback, and only if a controller still exists by then.
        self->Close([] {
            if (MainGameController* game = MainGameController::Instance()) game->ResetGame();
        });
    });
}
