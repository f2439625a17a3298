#include "art/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#ifndef __EMSCRIPTEN__
#include "engine/backends/sdl/SdlAudio.h"
#endif

namespace {

using game::art::SoundSynth;

struct SignalLevel {
    double peak = 0;     // of full scale
    double rms = 0;      // of full scale
    double dc = 0;       // mean, of full scale
    double hfShare = 0;  // energy of the first difference over the signal's: ~(2 sin(pi f / rate))^2
};

SignalLevel Measure(const engine::AudioClip& clip) {
    SignalLevel level;
    double sum = 0, energy = 0, diffEnergy = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double s = clip.samples[i] / 32768.0;
        level.peak = std::max(level.peak, std::fabs(s));
        sum += s;
        energy += s * s;
        if (i > 0) {
            const double d = s - clip.samples[i - 1] / 32768.0;
            diffEnergy += d * d;
        }
    }
    const double n = double(std::max<size_t>(1, clip.samples.size()));
    level.rms = std::sqrt(energy / n);
    level.dc = sum / n;
    level.hfShare = energy > 0 ? diffEnergy / energy : 0;
    return level;
}

// Set TIMBERFIT_SOUND_DIR to keep the rendered clips as WAV files (to listen, or for sox).
// (The desktop build only: the WAV writer is its SDL backend's.)
void MaybeWrite([[maybe_unused]] const engine::AudioClip& clip) {
#ifndef __EMSCRIPTEN__
    const char* dir = std::getenv("TIMBERFIT_SOUND_DIR");
    if (!dir || !*dir) return;
    const auto wav = engine::sdl::SdlAudio::EncodeWav(clip);
    std::ofstream(std::filesystem::path(dir) / (clip.name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
#endif
}

struct EffectCase {
    std::function<engine::AudioClipPtr()> make;
    std::string name;
    float minSeconds, maxSeconds;
    double minPeak, maxPeak;
    double maxHfShare;  // keeps the sound from being shrill
};

class SynthesisedEffect : public ::testing::TestWithParam<EffectCase> {};

// Short, audible but never clipping, centred, starting and ending in silence (no click), and with
// most energy well below the harsh top of the spectrum.
TEST_P(SynthesisedEffect, IsShortCleanAndSoft) {
    const EffectCase& c = GetParam();
    const engine::AudioClipPtr clip = c.make();
    ASSERT_TRUE(clip);
    MaybeWrite(*clip);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, SoundSynth::EFFECT_RATE);
    EXPECT_GE(clip->Length(), c.minSeconds);
    EXPECT_LE(clip->Length(), c.maxSeconds);
    const SignalLevel level = Measure(*clip);
    EXPECT_GE(level.peak, c.minPeak);
    EXPECT_LE(level.peak, c.maxPeak);
    EXPECT_LT(std::fabs(level.dc), 0.01);
    EXPECT_LT(level.hfShare, c.maxHfShare);
    EXPECT_LT(std::abs(clip->samples.front()), 200);
    EXPECT_EQ(clip->samples.back(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SynthesisedEffect,
    ::testing::Values(EffectCase{&SoundSynth::BlockDrop, "block_drop", 0.2f, 0.6f, 0.7, 0.85, 0.25},
                      EffectCase{&SoundSynth::Click, "Click", 0.03f, 0.15f, 0.45, 0.6, 0.35},
                      EffectCase{&SoundSynth::Victory, "victory", 1.0f, 3.0f, 0.65, 0.8, 0.2},
                      EffectCase{&SoundSynth::GameOver, "game_over", 1.0f, 3.0f, 0.55, 0.7, 0.1},
                      EffectCase{&SoundSynth::Reward, "reward", 0.5f, 2.0f, 0.6, 0.75, 0.35}),
    [](const auto& info) { return info.param.name; });

TEST(CampaignMusic, LoopsLongAndSeamlessly) {
    const engine::AudioClipPtr clip = SoundSynth::Campaign();
    ASSERT_TRUE(clip);
    MaybeWrite(*clip);
    EXPECT_EQ(clip->name, "campaign");
    EXPECT_GE(clip->Length(), 30.0f);
    const SignalLevel level = Measure(*clip);
    EXPECT_LE(level.peak, 0.55);  // music sits under the effects
    EXPECT_GE(level.rms, 0.04);   // but is not a whisper
    EXPECT_LT(std::fabs(level.dc), 0.005);
    EXPECT_LT(level.hfShare, 0.1);  // warm, not bright
    // At the loop point the wave goes on as smoothly as anywhere else: the step from the last sample
    // to the first is no larger than the largest step inside the clip.
    int largestStep = 0;
    for (size_t i = 1; i < clip->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(clip->samples[i] - clip->samples[i - 1]));
    EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), largestStep / 2);
    // And the level there is the music's, not a fade to silence and back.
    double edge = 0;
    const size_t window = size_t(clip->sampleRate / 10);
    for (size_t i = 0; i < window; ++i)
        edge += std::pow(clip->samples[clip->samples.size() - 1 - i] / 32768.0, 2);
    EXPECT_GT(std::sqrt(edge / double(window)), level.rms * 0.3);
}

}  // namespace
