#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Audio.h"

// What the audio devices share: a voice's settings and the identity of a clip's samples, and
// playing clips from their own samples into a device's buffer, resampled as they go, for every
// device that mixes samples itself. A stream starts from silence and a stopped one dies away,
// each over a few milliseconds, so neither is a step in the wave (an audible click).
namespace engine {

// What a device keeps of each voice besides its sound: its own volume, whether the listener's
// volume reaches it, whether it is paused.
struct VoiceState {
    float volume = 1.0f;
    bool ignoreListener = false;
    bool paused = false;

    // The voice's gain under the listener's volume, within [0, 1].
    float Gain(float masterVolume) const;
};

// Identity of a clip's sample data: the same clip always maps to one converted copy of it (a
// mixer chunk, a browser buffer). The fingerprint keeps a clip freed and replaced at the same
// address from reusing the old copy.
struct ClipKey {
    const void* data;
    size_t count;
    int rate;
    int channels;
    uint64_t fingerprint;

    static ClipKey Of(const AudioClip& clip);
    auto operator<=>(const ClipKey&) const = default;
};

// How long a stream takes to rise from silence, or to fall to it once stopped.
constexpr float STREAM_FADE_SECONDS = 0.005f;

struct AudioStream {
    static constexpr int32_t UNIT = 1 << 16;

    std::shared_ptr<const AudioClip> clip;
    uint64_t position = 0;  // in clip frames, 32.32 fixed point
    uint64_t step = 0;      // clip frames per device frame, 32.32
    bool loop = false;
    bool paused = false;
    bool finished = false;
    float gain = 1.0f;
    // The envelope over the gain, in 1/UNIT: `level` moves to `target` by `ramp` a device frame.
    int32_t level = UNIT;
    int32_t target = UNIT;
    int32_t ramp = 0;

    // From silence up to full over `frames` device frames.
    void FadeIn(int frames);
    // Down to silence over `frames` device frames; it is finished once silent.
    void FadeOut(int frames);
};

// Clip frames per device frame in 32.32 fixed point.
uint64_t StreamStep(int clipRate, int deviceRate);

// Adds `frames` device frames of the streams to out (interleaved 16-bit, `channels` a frame),
// saturating; a stream that is not looped, or has faded out, is marked finished.
void MixStreams(const std::vector<AudioStream*>& streams, int16_t* out, int frames, int channels);

// A clip's samples at another rate and channel count, interleaved 16-bit, exactly as a stream at
// full gain would add them into silence; empty for a clip with no samples or a malformed format.
std::vector<int16_t> ConvertClip(const AudioClip& clip, int rate, int channels);

}  // namespace engine
