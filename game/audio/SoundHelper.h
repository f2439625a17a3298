#pragma once

#include <string>

// The game's one front door to sound: every screen plays through it, and it obeys the player's
// music and sound switches. Makes the audio service on first use when no scene has made it.
class SoundHelper {
  public:
    // An interface sound (dialogs), while "ShoundState" is on.
    static void PlaySound(const std::string& name);
    // A game sound effect, while the stored "ShoundState" is 0.
    static void PlaySoundEffect(const std::string& name);
    // Music from the controller's cached clips, else from "Sounds/Music/" + name.
    static void PlayBackgroundMusic(const std::string& name, bool isFade);
    static void ChangeBackgroundMusic(const std::string& name, bool isFade) {
        PlayBackgroundMusic(name, isFade);
    }
};
