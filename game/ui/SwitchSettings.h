#pragma once

namespace engine {
class Image;
}

// The music and sound switches shared by the pause and settings dialogs: the stored states
// ("MusicState", "ShoundState"; 0 on, 1 off), their icons, and what flipping each does.
class SwitchSettings {
public:
    // Creates missing keys with 0 (on), then reads both states.
    static void InitSetting(int& musicState, int& soundState);
    // Each icon shows its switch's state.
    static void UpdateSprite(engine::Image* musicImage, engine::Image* soundImage, int musicState, int soundState);
    // Flips the music state, mutes or unmutes the music, stores the new state.
    static void ToggleMusic(int& musicState);
    // Flips the sound state and stores it; sound effects read it each time they play.
    static void ToggleSound(int& soundState);
};
