#include "engine/AudioMix.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Adds `frames` frames of the stream's clip, from its position on, into out, saturating. Samples
// between two clip frames are interpolated linearly. Past the last frame a loop reads on from its
// first and a one-shot holds its last; true once a one-shot has run out or the stream has faded
// to silence.
bool AddResampled(const AudioClip& clip, AudioStream& s, int32_t gain, int16_t* out, int frames, int channels) {
    const int inChannels = std::max(1, clip.channels);
    const uint64_t inFrames = clip.samples.size() / size_t(inChannels);
    if (inFrames == 0) return true;
    const int16_t* in = clip.samples.data();
    for (int frame = 0; frame < frames; ++frame, s.position += s.step) {
        if (s.level == 0 && s.target == 0) return true;
        uint64_t index = s.position >> 32;
        if (index >= inFrames) {
            if (!s.loop) return true;
            s.position -= inFrames << 32;
            index -= inFrames;
        }
        const uint64_t next = index + 1 < inFrames ? index + 1 : (s.loop ? 0 : index);
        const int64_t fraction = int64_t((s.position >> 16) & 0xFFFF);
        const int64_t g = s.level == AudioStream::UNIT ? gain : (int64_t(gain) * s.level) >> 16;
        for (int c = 0; c < channels; ++c) {
            // Mono goes to every speaker; input channels beyond the device's are dropped.
            const int source = std::min(c, inChannels - 1);
            const int64_t a = in[index * uint64_t(inChannels) + uint64_t(source)];
            const int64_t b = in[next * uint64_t(inChannels) + uint64_t(source)];
            const int64_t sample = ((a + (((b - a) * fraction) >> 16)) * g) >> 16;
            int16_t& o = out[size_t(frame) * size_t(channels) + size_t(c)];
            o = int16_t(std::clamp<int64_t>(int64_t(o) + sample, INT16_MIN, INT16_MAX));
        }
        if (s.level != s.target)
            s.level = s.level < s.target ? std::min(s.target, s.level + s.ramp) : std::max(s.target, s.level - s.ramp);
    }
    return s.level == 0 && s.target == 0;
}

int32_t RampOf(int frames) { return std::max(1, AudioStream::UNIT / std::max(1, frames)); }

}  // namespace

void AudioStream::FadeIn(int frames) {
    level = 0;
    target = UNIT;
    ramp = RampOf(frames);
}

void AudioStream::FadeOut(int frames) {
    target = 0;
    ramp = RampOf(frames);
}

uint64_t StreamStep(int clipRate, int deviceRate) {
    return (uint64_t(clipRate) << 32) / uint64_t(std::max(1, deviceRate));
}

void MixStreams(const std::vector<AudioStream*>& streams, int16_t* out, int frames, int channels) {
    for (AudioStream* s : streams) {
        if (s->paused || s->finished || !s->clip) continue;
        const int32_t gain = int32_t(std::lround(s->gain * 65536.0f));
        s->finished = AddResampled(*s->clip, *s, gain, out, frames, channels);
    }
}

float VoiceState::Gain(float masterVolume) const {
    return std::clamp(volume * (ignoreListener ? 1.0f : masterVolume), 0.0f, 1.0f);
}

ClipKey ClipKey::Of(const AudioClip& clip) {
    uint64_t fingerprint = 0;
    for (size_t i = 0; i < clip.samples.size(); i += std::max<size_t>(1, clip.samples.size() / 16))
        fingerprint = fingerprint * 31 + uint16_t(clip.samples[i]);
    return {clip.samples.data(), clip.samples.size(), clip.sampleRate, clip.channels, fingerprint};
}

std::vector<int16_t> ConvertClip(const AudioClip& clip, int rate, int channels) {
    const int inChannels = clip.channels;
    if (inChannels < 1 || clip.sampleRate < 1 || rate < 1 || channels < 1) return {};
    const size_t inFrames = clip.samples.size() / size_t(inChannels);
    if (inFrames == 0) return {};
    const size_t outFrames = std::max<size_t>(1, size_t(double(inFrames) * rate / clip.sampleRate + 0.5));
    if (outFrames > (size_t(1) << 28) / size_t(channels)) return {};  // hours of sound: refused
    std::vector<int16_t> out(outFrames * size_t(channels));
    // Played once at full gain into silence: the clip as the device would hear it streamed.
    AudioStream once;
    once.step = StreamStep(clip.sampleRate, rate);
    AddResampled(clip, once, AudioStream::UNIT, out.data(), int(outFrames), channels);
    return out;
}

}  // namespace engine
