/*
 * Checks audio playback at three depths: the SDL device with its voices and one-shots, the WAV
 * encoder, and the sample code that converts clips and mixes streams. Device tests play short
 * tones and then read channels and volumes back through SDL_mixer itself, so they see what the
 * mixer does as well as what the device reports. The conversion and stream tables open no device:
 * hand-worked samples go straight into ConvertClip and MixStreams. The driver name comes from an
 * environment variable shared by the whole process, so it has to be set before a device opens.
 */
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

// Builds a sawtooth that repeats after 50 samples, which at 22050 Hz is 441 Hz, running from -5000
// to 4800. The default two seconds give 44100 samples, long enough for a test to inspect the mixer
// before the sound ends.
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
        // A failed ASSERT here skips the test body, but TearDown still runs, so Close must also
        // cope with a device that did not open.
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
    // The variable outlives this test, so the bad name is replaced before another test in the same
    // process can inherit it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlAudioOpen, AClosedDeviceIgnoresEveryCall) {
    engine::sdl::SdlAudio device;
    const engine::AudioClip clip = Tone("tone");
    // Without a mixer there is no voice to hand out, and -1 says so. The calls below use voice 0
    // anyway, to show that a plausible id is harmless on a closed device.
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
    // A paused voice counts as not playing here, unlike Mix_Playing, which still counts paused
    // channels.
    EXPECT_FALSE(device.IsPlaying(voice));
    device.SetPaused(voice, false);
    EXPECT_TRUE(device.IsPlaying(voice));
    device.Stop(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
    device.DestroyVoice(voice);
    // The id is stale by now; asking about it must give false rather than fail.
    EXPECT_FALSE(device.IsPlaying(voice));
}

TEST_F(SdlAudioTest, AClipIsConvertedOnceAndReused) {
    const engine::AudioClip first = Tone("first");
    const engine::AudioClip second = Tone("second", 1);
    const int voice = device.CreateVoice();
    device.Play(voice, first, false, 1);
    device.Play(voice, first, false, 1);
    device.PlayOneShot(first, 1);
    // Two plays on a voice and a one-shot of the same clip share one converted chunk, so the count
    // follows distinct clips, not plays.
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
    // Mix_Playing(-1) counts active channels: two one-shots tied to the voice and one free one.
    EXPECT_EQ(Mix_Playing(-1), 3);
    device.SetPaused(voice, true);
    // Pausing the voice reaches both of its one-shots and leaves the free one running, hence 2 of
    // the 3.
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
    // Passing -1 as the volume reads it without changing it. The voice id is used directly as the
    // mixer channel, so this check depends on the two being the same number.
    EXPECT_EQ(Mix_Volume(music, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(effects, -1), 0);
    // Raising the volume again shows that the zero was applied on top of the voice's own volume
    // and did not replace it.
    device.SetMasterVolume(1);
    EXPECT_EQ(Mix_Volume(effects, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioTest, VoicesRunOutWithoutBreakingAndOneShotsShareTheirChannels) {
    int made = 0;
    while (device.CreateVoice() >= 0 && made < 100) ++made;
    // The limit of 100 in the loop ends the test if voices do not run out; a correct device stops
    // sooner, at its default number of voices.
    EXPECT_EQ(made, engine::sdl::SdlAudio::Options{}.voices);
    const engine::AudioClip clip = Tone("tone");
    // More one-shots than channels: the oldest gives way, nothing fails.
    for (int i = 0; i < 40; ++i) device.PlayOneShot(clip, 1);
    // The voices made above were given nothing to play, so the count holds one-shots alone and
    // shows that they have channels apart from the voices.
    EXPECT_EQ(Mix_Playing(-1), engine::sdl::SdlAudio::Options{}.oneShotChannels);
}

TEST(SdlAudioWav, EncodesA16BitPcmHeaderThatTheMixerReads) {
    engine::AudioClip clip = Tone("tone", 1);
    // The same 22050 samples now read as interleaved pairs, half a second of stereo. The size does
    // not change: 44 header bytes plus 44100 bytes of samples.
    clip.channels = 2;
    const auto wav = engine::sdl::SdlAudio::EncodeWav(clip);
    ASSERT_EQ(wav.size(), 44 + clip.samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wav[22], 2);                                                   // channels
    // WAV fields are little-endian: 22050 is stored as 34, 86, 0, and 34 + 86 * 256 gives it back.
    EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), clip.sampleRate);  // sample rate
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The memory stream reads wav in place, so wav must stay alive during the load. The 1 makes
    // SDL close the stream itself, while the decoded buffer is ours to free with SDL_FreeWAV.
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &format, &buffer, &length),
              nullptr);
    EXPECT_EQ(format.freq, clip.sampleRate);
    EXPECT_EQ(length, clip.samples.size() * 2);
    SDL_FreeWAV(buffer);
}

// Clips are converted to the device's layout by the game itself, so the mixer never resamples.
struct ConversionCase {
    const char* what;
    // Interleaved, like the expected output: a stereo frame is two neighbouring values.
    std::vector<int16_t> in;
    int inRate, inChannels, outRate, outChannels;
    std::vector<int16_t> expected;
};

TEST(SdlAudioConvert, ResamplesAndSpreadsChannels) {
    // Doubling the rate reads the input at positions 0, 0.5, 1 and so on, so 0 and 1000 give 500
    // between them, and the last sample is repeated as it has no successor. In the full scale case
    // the two samples differ by 65535, too much for int16_t, so the step needs a wider type; the
    // midpoint -0.5 comes out as -1.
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
        EXPECT_EQ(engine::ConvertClip(clip, c.outRate, c.outChannels), c.expected) << c.what;
    }
}

TEST(SdlAudioConvert, KeepsTheClipsLengthAtTheNewRate) {
    const engine::AudioClip clip = Tone("tone", 3);
    const auto converted = engine::ConvertClip(clip, 48000, 2);
    // Three seconds at 22050 Hz are 66150 samples, which become 144000 frames and, with two
    // channels, 288000 values.
    EXPECT_EQ(converted.size(), size_t(3 * 48000 * 2));
}

// The music is streamed from its own samples instead of converted into a chunk.
TEST_F(SdlAudioTest, ALongClipStreamsOnItsVoiceAndAShortOneIsConverted) {
    // Ten seconds is long enough to be streamed and one second short enough to be converted. The
    // clips are shared pointers because PlayShared takes shared ownership, where Play takes a
    // plain reference.
    const auto tune = std::make_shared<engine::AudioClip>(Tone("tune", 10));
    const auto tick = std::make_shared<engine::AudioClip>(Tone("tick", 1));
    const int music = device.CreateVoice();
    device.PlayShared(music, tune, true, 0.5f);
    EXPECT_TRUE(device.IsPlaying(music));
    EXPECT_EQ(device.CachedChunks(), 0u) << "no converted copy of the tune";
    device.SetPaused(music, true);
    EXPECT_FALSE(device.IsPlaying(music));
    device.SetPaused(music, false);
    EXPECT_TRUE(device.IsPlaying(music));
    // The same voice changes from a stream to a converted chunk and, below, back again, so
    // whichever kind was playing before must give way.
    device.PlayShared(music, tick, false, 1.0f);
    EXPECT_EQ(device.CachedChunks(), 1u);
    EXPECT_TRUE(device.IsPlaying(music));
    device.PlayShared(music, tune, true, 1.0f);
    device.Stop(music);
    EXPECT_FALSE(device.IsPlaying(music));
    device.PlayShared(music, tune, true, 1.0f);
    // Destroyed without a Stop first: the voice has to end its own stream.
    device.DestroyVoice(music);
    EXPECT_FALSE(device.IsPlaying(music));
}

struct StreamCase {
    const char* what;
    std::vector<int16_t> clip;
    int clipRate;
    bool loop;
    float gain;
    bool paused;
    std::vector<int16_t> already;  // what the buffer holds before the streams are added
    std::vector<int16_t> expected;
    // The stream's state after one mix: set once a one-shot has run out or the clip is empty, and
    // left false for a loop or a paused stream.
    bool finished;
};

TEST(SdlAudioStreams, AreResampledScaledAddedAndEndAsTheyShould) {
    // In the loop case the position moves half a sample at a time: 0, 500, 1000, then 500 between
    // the last sample and the first, then 0 again. In the saturating case 30000 + 10000 is held at
    // 32767, while 30000 - 32768 fits and stays -2768.
    const StreamCase cases[] = {
        {"doubling interpolates", {0, 1000, 2000}, 22050, true, 1, false, {0, 0, 0, 0}, {0, 500, 1000, 1500}, false},
        {"a loop reads on from its start", {0, 1000}, 22050, true, 1, false, {0, 0, 0, 0, 0, 0},
         {0, 500, 1000, 500, 0, 500}, false},
        {"a one-shot stops at its end", {100, 200}, 44100, false, 1, false, {0, 0, 0, 0}, {100, 200, 0, 0}, true},
        {"gain scales", {1000, 1000}, 44100, true, 0.5f, false, {0, 0}, {500, 500}, false},
        {"added to what is there", {1000}, 44100, true, 1, false, {7, -7}, {1007, 993}, false},
        {"saturates instead of wrapping", {30000}, 44100, true, 1, false, {10000, -32768}, {32767, -2768}, false},
        {"paused adds nothing", {1000}, 44100, true, 1, true, {3, 3}, {3, 3}, false},
        {"an empty clip ends at once", {}, 44100, true, 1, false, {5}, {5}, true},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = std::make_shared<engine::AudioClip>();
        clip->samples = c.clip;
        clip->sampleRate = c.clipRate;
        engine::AudioStream stream;
        stream.clip = clip;
        // Clip frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5,
        // stored as 2^31. The cast comes first because a shift by 32 would not fit an int.
        stream.step = (uint64_t(c.clipRate) << 32) / 44100u;
        stream.loop = c.loop;
        stream.gain = c.gain;
        stream.paused = c.paused;
        std::vector<engine::AudioStream*> streams{&stream};
        std::vector<int16_t> out = c.already;
        // The third argument counts frames, which equals the number of values only because the
        // output is mono here.
        engine::MixStreams(streams, out.data(), int(out.size()), 1);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(stream.finished, c.finished);
    }
}

TEST(SdlAudioStreams, GoToEveryChannelOfAStereoDevice) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->samples = {100, -100};
    clip->sampleRate = 44100;
    engine::AudioStream stream;
    stream.clip = clip;
    stream.step = uint64_t(1) << 32;
    stream.loop = true;
    std::vector<engine::AudioStream*> streams{&stream};
    std::vector<int16_t> out(6, 0);
    // Three frames of two channels fill the six values. The clip has two samples, so the third
    // frame wraps round to 100.
    engine::MixStreams(streams, out.data(), 3, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{100, 100, -100, -100, 100, 100}));
}

}  // namespace
