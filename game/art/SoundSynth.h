#pragma once

#include <vector>

#include "engine/Audio.h"

namespace engine {
class Resources;
}

// The game's sounds, synthesised in code: the looping music and the short effects, mostly
// mallet-on-wood timbres to match the wooden look. game::RegisterGame registers them at start-up.
namespace game::art {

class SoundSynth {
  public:
    // The music renders at a lower rate: it holds nothing above a few kHz and is the longest clip.
    static constexpr int MUSIC_RATE = 22050;
    static constexpr int EFFECT_RATE = 44100;
    // The music's length: 16 bars of 2.125 s, a whole number of samples at MUSIC_RATE.
    static constexpr float CAMPAIGN_SECONDS = 34.0f;

    // A calm looping tune; the sound at its end runs on into its beginning, so the loop is seamless.
    static engine::AudioClipPtr Campaign();
    // Lines cleared: a wooden clack with a small settle.
    static engine::AudioClipPtr BlockDrop();
    // Button press: a short soft tick.
    static engine::AudioClipPtr Click();
    static engine::AudioClipPtr Victory();
    static engine::AudioClipPtr GameOver();
    static engine::AudioClipPtr Reward();

    // Every clip above (synthesised once per process; safe to call from any thread).
    static std::vector<engine::AudioClipPtr> MakeAll();
    // Registers every clip above in resources under its name.
    static void RegisterAll(engine::Resources& resources);
};

}  // namespace game::art
