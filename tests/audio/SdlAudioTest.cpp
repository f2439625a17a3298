#include "engine/backends/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Audio.h"

namespace {

engine::AudioClip Tone(const char* name, int seconds = 2) {
    engine::AudioClip clip;
    clip.name = name;
    clip.sampleRate = 22050;
    clip.samples.resize(size_t(clip.sampleRate * seconds));
    for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = int16_t((i % 50) * 200 - 5000);
    return clip;
}

// Runs under SDL's dummy driver: the tests need no sound card, and the mixer still plays in time.
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(device.Open());
        // The mixer stamps a pause with SDL's tick count, and a pause at tick 0 reads as none.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
    }
    void TearDown() override { device.Close(); }
    engine::sdl::SdlAudio device;
};

TEST(SdlAudioOpen, FallsBackToTheDummyDriverWhenTheNamedOneIsMissing) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::sdl::SdlAudio device;
    EXPECT_TRUE(device.Open());
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "dummy");
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlAudioOpen, AClosedDeviceIgnoresEveryCall) {
    engine::sdl::SdlAudio device;
    const engine::AudioClip clip = Tone("tone");
    EXPECT_EQ(device.CreateVoice(), -1);
    device.Play(0, clip, true, 1);
    device.PlayOneShot(clip, 1);
    device.PlayOneShotOnVoice(0, clip, 1);
    device.SetPaused(0, true);
    device.SetMasterVolume(0.5f);
    device.Stop(0);
    EXPECT_FALSE(device.IsPlaying(0));
    EXPECT_EQ(device.CachedChunks(), 0u);
}

TEST_F(SdlAudioTest, VoicePlaysPausesAndStops) {
    const engine::AudioClip clip = Tone("tone");
    const int voice = device.CreateVoice();
    ASSERT_GE(voice, 0);
    device.Play(voice, clip, true, 0.5f);
    EXPECT_TRUE(device.IsPlaying(voice));
    device.SetPaused(voice, true);
    EXPECT_FALSE(device.IsPlaying(voice));
    device.SetPaused(voice, false);
    EXPECT_TRUE(device.IsPlaying(voice));
    device.Stop(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
    device.DestroyVoice(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
}

TEST_F(SdlAudioTest, AClipIsConvertedOnceAndReused) {
    const engine::AudioClip first = Tone("first");
    const engine::AudioClip second = Tone("second", 1);
    const int voice = device.CreateVoice();
    device.Play(voice, first, false, 1);
    device.Play(voice, first, false, 1);
    device.PlayOneShot(first, 1);
    EXPECT_EQ(device.CachedChunks(), 1u);
    device.PlayOneShot(second, 1);
    EXPECT_EQ(device.CachedChunks(), 2u);
}

TEST_F(SdlAudioTest, OneShotsOfAVoiceStopWithItAndFreeOnesPlayOn) {
    const engine::AudioClip clip = Tone("tone");
    const int voice = device.CreateVoice();
    device.PlayOneShotOnVoice(voice, clip, 1);
    device.PlayOneShotOnVoice(voice, clip, 1);
    device.PlayOneShot(clip, 1);
    EXPECT_EQ(Mix_Playing(-1), 3);
    device.SetPaused(voice, true);
    EXPECT_EQ(Mix_Paused(-1), 2);
    device.Stop(voice);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlAudioTest, ListenerVolumeSparesVoicesThatIgnoreIt) {
    const engine::AudioClip clip = Tone("tone");
    const int music = device.CreateVoice();
    const int effects = device.CreateVoice();
    device.SetIgnoreListenerVolume(music, true);
    device.Play(music, clip, true, 1);
    device.Play(effects, clip, true, 1);
    device.SetMasterVolume(0);
    EXPECT_EQ(Mix_Volume(music, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(effects, -1), 0);
    device.SetMasterVolume(1);
    EXPECT_EQ(Mix_Volume(effects, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioTest, VoicesRunOutWithoutBreakingAndOneShotsShareTheirChannels) {
    int made = 0;
    while (device.CreateVoice() >= 0 && made < 100) ++made;
    EXPECT_EQ(made, engine::sdl::SdlAudio::Options{}.voices);
    const engine::AudioClip clip = Tone("tone");
    // More one-shots than channels: the oldest gives way, nothing fails.
    for (int i = 0; i < 40; ++i) device.PlayOneShot(clip, 1);
    EXPECT_EQ(Mix_Playing(-1), engine::sdl::SdlAudio::Options{}.oneShotChannels);
}

TEST(SdlAudioWav, EncodesA16BitPcmHeaderThatTheMixerReads) {
    engine::AudioClip clip = Tone("tone", 1);
    clip.channels = 2;
    const auto wav = engine::sdl::SdlAudio::EncodeWav(clip);
    ASSERT_EQ(wav.size(), 44 + clip.samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wav[22], 2);                                                   // channels
    EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), clip.sampleRate);  // sample rate
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &format, &buffer, &length),
              nullptr);
    EXPECT_EQ(format.freq, clip.sampleRate);
    EXPECT_EQ(length, clip.samples.size() * 2);
    SDL_FreeWAV(buffer);
}

// Clips are converted to the device's layout by the game itself, so the mixer never resamples.
struct ConversionCase {
    const char* what;
    std::vector<int16_t> in;
    int inRate, inChannels, outRate, outChannels;
    std::vector<int16_t> expected;
};

TEST(SdlAudioConvert, ResamplesAndSpreadsChannels) {
    const ConversionCase cases[] = {
        {"same layout copies", {0, 100, -100, 32767}, 22050, 1, 22050, 1, {0, 100, -100, 32767}},
        {"doubling interpolates and holds the last", {0, 1000, -1000}, 22050, 1, 44100, 1,
         {0, 500, 1000, 0, -1000, -1000}},
        {"mono to stereo goes to both", {10, -20}, 44100, 1, 44100, 2, {10, 10, -20, -20}},
        {"stereo to mono keeps the first", {10, 99, -20, 99}, 44100, 2, 44100, 1, {10, -20}},
        {"halving drops every other", {0, 7, 2, 7, 4, 7}, 44100, 1, 22050, 1, {0, 2, 4}},
        {"full scale swings do not overflow", {-32768, 32767}, 22050, 1, 44100, 1, {-32768, -1, 32767, 32767}},
        {"no samples gives nothing", {}, 22050, 1, 44100, 1, {}},
        {"a zero rate gives nothing", {1, 2}, 0, 1, 44100, 1, {}},
        {"no channels gives nothing", {1, 2}, 22050, 0, 44100, 1, {}},
    };
    for (const ConversionCase& c : cases) {
        engine::AudioClip clip;
        clip.samples = c.in;
        clip.sampleRate = c.inRate;
        clip.channels = c.inChannels;
        EXPECT_EQ(engine::sdl::SdlAudio::ConvertClip(clip, c.outRate, c.outChannels), c.expected) << c.what;
    }
}

TEST(SdlAudioConvert, KeepsTheClipsLengthAtTheNewRate) {
    const engine::AudioClip clip = Tone("tone", 3);
    const auto converted = engine::sdl::SdlAudio::ConvertClip(clip, 48000, 2);
    EXPECT_EQ(converted.size(), size_t(3 * 48000 * 2));
}

}  // namespace
