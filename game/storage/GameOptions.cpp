/*
 * Maps the two sound switches onto ints in the settings store, with no cached copy to keep in
 * step.
 */
#include "storage/GameOptions.h"

#include "engine/Engine.h"
#include "storage/SettingsKeys.h"

namespace {
bool SwitchOn(const char* key) {
    return engine::Engine::Get().settings().GetInt(key, 0) == 0;
}

void WriteSwitch(const char* key, bool on) {
    // Compares on with off, not the raw ints: a stored 5 already counts as off and stays 5.
    if (SwitchOn(key) == on) return;
    engine::Engine::Get().settings().SetInt(key, on ? 0 : 1);
}
}  // namespace

bool GameOptions::IsBgMusicOn() const {
    return SwitchOn(SettingsKeys::MUSIC_STATE);
}
void GameOptions::SetIsBgMusicOn(bool value) {
    WriteSwitch(SettingsKeys::MUSIC_STATE, value);
}
bool GameOptions::IsBtnSoundOn() const {
    return SwitchOn(SettingsKeys::SHOUND_STATE);
}
void GameOptions::SetIsBtnSoundOn(bool value) {
    WriteSwitch(SettingsKeys::SHOUND_STATE, value);
}

// Each switch flips separately, so music on with effects off becomes the reverse.
void GameOptions::ToggleSound() {
    SetIsBgMusicOn(!IsBgMusicOn());
    SetIsBtnSoundOn(!IsBtnSoundOn());
}
