/*
 * Pauses the classic game with ways to resume, restart or go home, plus the two sound switches.
 * The three ways out pass through an interstitial and act in its callback. The switches work on
 * musicState and soundState, local copies that Show loads from the settings and UpdateSprite turns
 * into images.
 */
#include "ui/PauseDialog.h"

#include "ads/AdMediation.h"
#include "classic/MainGameController.h"
#include "platform/APIUtils.h"
#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"
#include "ui/SwitchSettings.h"

PauseDialog* PauseDialog::ShowDialog() { return dynamic_cast<PauseDialog*>(DialogUtil::ShowDialog(TEMPLATE)); }

void PauseDialog::OnEnable() {
    wiring.Wire(homeButton, [this] { GoHome(); });
    wiring.Wire(retryButton, [this] { Retry(); });
    wiring.Wire(continueButton, [this] { Continue(); });
    // Back does the same as continue, interstitial included.
    wiring.Wire(backButton, [this] { Continue(); });
    wiring.Wire(musicButton, [this] { MusicOnClick(); });
    wiring.Wire(soundButton, [this] { SoundOnClick(); });
}

void PauseDialog::OnDisable() { wiring.UnwireAll(); }

void PauseDialog::Show() {
    Dialog<>::Show();
    InitSetting();
}

void PauseDialog::GoHome() {
    AdMediation::ShowInterstitial([] {
        if (MainGameController* game = MainGameController::Instance()) {
            // Progress and high score are saved before the scene change is requested, while the
            // game controller is still there to be asked.
            game->SaveLevelData();
            bool unlocked = false;  // the unlock is stored; no dialog tells of it on the way home
            game->SaveHigherScore(unlocked);
        }
        LoadSceneUtil::LoadScene("Main");
    });
}

void PauseDialog::Retry() {
    const engine::Ref<PauseDialog> self(this);
    AdMediation::ShowInterstitial([self] {
        if (!self) return;
        // ResetGame waits for Close's callback, so the board is not restarted by the button press
        // itself.
        self->Close([] {
            if (MainGameController* game = MainGameController::Instance()) game->ResetGame();
        });
    });
}

void PauseDialog::Continue() {
    const engine::Ref<PauseDialog> self(this);
    // The Ref lets the callback do nothing if the dialog was destroyed while the interstitial was
    // showing.
    AdMediation::ShowInterstitial([self] {
        if (self) self->Close();
    });
}

void PauseDialog::OnClickRate() { APIUtils::RateApp(); }

void PauseDialog::InitSetting() {
    SwitchSettings::InitSetting(musicState, soundState);
    UpdateSprite();
}

void PauseDialog::UpdateSprite() {
    SwitchSettings::UpdateSprite(musicImage.Get(), soundImage.Get(), musicState, soundState);
}

// The toggle works on the local copy, so the sprites must be refreshed afterwards to match it.
void PauseDialog::MusicOnClick() {
    SwitchSettings::ToggleMusic(musicState);
    UpdateSprite();
}

void PauseDialog::SoundOnClick() {
    SwitchSettings::ToggleSound(soundState);
    UpdateSprite();
}
