#include "engine/AudioMix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int FADE = 220;  // 5 ms at 44.1 kHz

// A loud square-ish wave that starts well away from zero, as the music does.
std::shared_ptr<engine::AudioClip> Loud(int16_t first) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = RATE;
    clip->samples.resize(4000);
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = (i / 40) % 2 ? int16_t(-first) : first;
    return clip;
}

engine::AudioStream On(const std::shared_ptr<engine::AudioClip>& clip, uint64_t at = 0) {
    engine::AudioStream s;
    s.clip = clip;
    s.step = engine::StreamStep(RATE, RATE);
    s.position = at << 32;
    s.loop = true;
    return s;
}

int LargestStep(const std::vector<int16_t>& out, int16_t before) {
    int largest = std::abs(out[0] - before);
    for (size_t i = 1; i < out.size(); ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
    return largest;
}

}  // namespace

// A stream that starts, stops or is replaced moves from or to silence over the fade, never by a
// step: the largest change between two samples stays within what the wave itself does plus what
// the fade adds a sample (full scale over the fade's length).
TEST(AudioMix, StartsStopsAndRestartsWithoutAStep) {
    const auto clip = Loud(9000);
    const int waveStep = 2 * 9000;  // the wave's own edges
    struct Case {
        const char* what;
        bool startOld, fadeInOld, stopOld, startNew;
        int16_t last;     // the sample heard just before the buffer
        int firstSample;  // what the buffer's first sample must be, or -1 when anything goes
        bool oldFinished;
    } cases[] = {
        {"a start rises from silence", false, false, false, true, 0, 0, false},
        {"a stop falls to silence", true, false, true, false, 9000, 9000, true},
        {"a restart fades the old out as the new comes in", true, false, true, true, 9000, 9000, true},
        {"a stop during the rise falls from where it is", true, true, true, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mid-edge of the wave: the old stream is at +9000, about to stay there for 20 samples.
        engine::AudioStream old = On(clip, 20), fresh = On(clip, 0);
        if (c.fadeInOld) old.FadeIn(FADE);
        if (c.stopOld) old.FadeOut(FADE);
        if (c.startNew) fresh.FadeIn(FADE);
        std::vector<engine::AudioStream*> streams;
        if (c.startOld) streams.push_back(&old);
        if (c.startNew) streams.push_back(&fresh);
        std::vector<int16_t> out(3 * FADE, 0);
        engine::MixStreams(streams, out.data(), int(out.size()), 1);
        if (c.firstSample >= 0) {
            EXPECT_EQ(out[0], c.firstSample);
        }
        // Within the fade the wave's edges are scaled down, never larger than at full level.
        EXPECT_LE(LargestStep(out, c.last), waveStep + 9000 / FADE + 2);
        EXPECT_LE(std::abs(out[1] - out[0]), 9000 / FADE + 2) << "the first samples creep, they do not jump";
        EXPECT_EQ(old.finished, c.oldFinished);
        if (c.startNew) {
            EXPECT_FALSE(fresh.finished);
            EXPECT_EQ(std::abs(out.back()), 9000) << "full level once the fade is over";
        } else if (c.stopOld) {
            EXPECT_EQ(out.back(), 0) << "silent once the fade is over";
        }
    }
}

// A stream made without a fade plays at full level from its first sample (conversion relies on it).
TEST(AudioMix, AStreamWithoutAFadePlaysAtFullLevelAtOnce) {
    const auto clip = Loud(5000);
    engine::AudioStream s = On(clip);
    std::vector<engine::AudioStream*> streams{&s};
    std::vector<int16_t> out(4, 0);
    engine::MixStreams(streams, out.data(), 4, 1);
    EXPECT_EQ(out, (std::vector<int16_t>{5000, 5000, 5000, 5000}));
    EXPECT_EQ(engine::ConvertClip(*clip, RATE, 1).front(), 5000);
}
