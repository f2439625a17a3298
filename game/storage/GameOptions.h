#pragma once

#include "Core/Singleton.h"

// The music and sound-effect switches, read from the settings store on every call ("MusicState"
// and "ShoundState": 0 means on). Read by the audio service; written by the pause and settings
// dialogs.
class GameOptions : public Core::Singleton<GameOptions> {
  public:
    bool IsBgMusicOn() const;
    // Writes only when the switch changes.
    void SetIsBgMusicOn(bool value);
    bool IsBtnSoundOn() const;
    void SetIsBtnSoundOn(bool value);
    // Flips both switches.
    void ToggleSound();
};
