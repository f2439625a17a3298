/*
 * Lets the player switch music and sound from a dialog that closes without an interstitial. Each
 * toggle goes through SwitchSettings with the local state copy, then redraws both images.
 */
#include "ui/SettingDialog.h"

#include "ui/DialogUtil.h"
#include "ui/SwitchSettings.h"

SettingDialog* SettingDialog::ShowDialog() {
    return dynamic_cast<SettingDialog*>(DialogUtil::ShowDialog(TEMPLATE));
}

void SettingDialog::OnEnable() {
    wiring.Wire(backButton, [this] { Back(); });
    wiring.Wire(musicButton, [this] { MusicOnClick(); });
    wiring.Wire(soundButton, [this] { SoundOnClick(); });
    // Loading the states here as well as in Show keeps the images current when the dialog is
    // enabled again without a new Show.
    InitSetting();
}

void SettingDialog::OnDisable() { wiring.UnwireAll(); }

void SettingDialog::Show() {
    Dialog<>::Show();
    InitSetting();
}

void SettingDialog::Back() { Close(); }

void SettingDialog::InitSetting() {
    SwitchSettings::InitSetting(musicState, soundState);
    UpdateSprite();
}

void SettingDialog::UpdateSprite() {
    SwitchSettings::UpdateSprite(musicImage.Get(), soundImage.Get(), musicState, soundState);
}

void SettingDialog::MusicOnClick() {
    SwitchSettings::ToggleMusic(musicState);
    UpdateSprite();
}

void SettingDialog::SoundOnClick() {
    SwitchSettings::ToggleSound(soundState);
    UpdateSprite();
}
