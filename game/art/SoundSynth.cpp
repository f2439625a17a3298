#include "art/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace game::art {

namespace {

constexpr double TAU = 6.283185307179586;
// Decaying voices stop at this level (-80 dB of full scale): inaudible, so cutting them there
// leaves no click. The music, always under other voices and its reverb, stops them at -60 dB.
constexpr float SILENT = 1e-4f;
constexpr float MUSIC_SILENT = 1e-3f;

// Sine by table with linear interpolation: the music renders millions of partial samples and
// std::sin would dominate the start-up time.
class SineTable {
  public:
    SineTable() {
        for (int i = 0; i <= SIZE; ++i) table[i] = float(std::sin(TAU * i / SIZE));
    }
    // phase: one turn is 2^32.
    float At(uint32_t phase) const {
        const uint32_t index = phase >> FRACTION_BITS;
        const float fraction = float(phase & FRACTION_MASK) * (1.0f / float(FRACTION_MASK + 1));
        return table[index] + (table[index + 1] - table[index]) * fraction;
    }

  private:
    static constexpr int SIZE = 2048;
    static constexpr int FRACTION_BITS = 21;  // 32 bits of phase minus 11 of index
    static constexpr uint32_t FRACTION_MASK = (1u << FRACTION_BITS) - 1;
    std::array<float, SIZE + 1> table{};
};

const SineTable SINE;

uint32_t PhaseStep(double hz, int rate) {
    return uint32_t(hz / rate * 4294967296.0);
}

// The table phase at which the sine reads cos(pi * x), for x in [0, 1].
uint32_t CosinePhase(double x) {
    return uint32_t((0.25 + 0.5 * x) * 4294967296.0);
}

double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Deterministic noise, so every start renders the same sounds.
class Noise {
  public:
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) * (1.0f / 2147483648.0f);
    }

  private:
    uint32_t state = 0x9E3779B9u;
};

// A mono mix. With wrap set it is a loop: what is written past its end continues at its start.
struct Track {
    Track(double seconds, int sampleRate, bool loops, float silence = SILENT)
        : samples(size_t(std::lround(seconds * sampleRate)), 0.0f),
          rate(sampleRate),
          wrap(loops),
          floor(silence) {}
    std::vector<float> samples;
    int rate;
    bool wrap;
    float floor;  // level below which a decaying voice stops

    long Size() const { return long(samples.size()); }
    long IndexOf(double seconds) const { return std::lround(seconds * rate); }
};

// Where a voice is written: the dry mix and, scaled, the reverb's input.
struct Bus {
    Track* dry;
    Track* send = nullptr;
    float sendLevel = 0.0f;
};

// Writes `count` samples produced by next(i) from `start` on, wrapping on a looping track.
template <class Generator>
void Render(const Bus& bus, long start, long count, Generator&& next) {
    Track& dry = *bus.dry;
    const long size = dry.Size();
    if (size == 0) return;
    long at = dry.wrap ? ((start % size) + size) % size : start;
    for (long i = 0; i < count; ++i, ++at) {
        if (at >= size) {
            if (!dry.wrap) return;
            at = 0;
        }
        const float value = next(i);
        dry.samples[size_t(at)] += value;
        if (bus.send) bus.send->samples[size_t(at)] += value * bus.sendLevel;
    }
}

// Adds a rendered voice into the bus from `start` on; on a loop what passes the end goes on at
// the start, on a one-shot it is cut.
void Mix(const Bus& bus, long start, const std::vector<float>& voice) {
    Track& dry = *bus.dry;
    const long size = dry.Size();
    if (size == 0) return;
    long at = dry.wrap ? ((start % size) + size) % size : start;
    long done = 0;
    const long total = long(voice.size());
    while (done < total && at < size) {
        const long run = std::min(total - done, size - at);
        // Distinct buffers: said so, the loops vectorise.
        const float* __restrict from = voice.data() + done;
        float* __restrict to = dry.samples.data() + at;
        for (long i = 0; i < run; ++i) to[i] += from[i];
        if (bus.send) {
            float* __restrict reverbIn = bus.send->samples.data() + at;
            const float level = bus.sendLevel;
            for (long i = 0; i < run; ++i) reverbIn[i] += from[i] * level;
        }
        done += run;
        at += run;
        if (at == size && dry.wrap) at = 0;
    }
}

struct Partial {
    double ratio;  // of the struck frequency
    float gain;
    float decay;  // seconds for the partial to fall by e
};

// x[n] = g r^n sin(wn): a damped sine, with a linear rise over its first samples against clicks.
// The two-pole recurrence x[n] = 2 r^4 cos(4w) x[n-4] - r^8 x[n-8] runs as four independent lanes
// so the processor overlaps them; the music adds some ten million of these samples at start-up.
class DampedSine {
  public:
    DampedSine(double gain, double w, double r, long riseSamples) : rise(std::max(1L, riseSamples)) {
        for (int j = 0; j < 4; ++j) {
            now[j] = gain * std::pow(r, j) * std::sin(w * j);
            next[j] = gain * std::pow(r, j + 4) * std::sin(w * (j + 4));
        }
        c = 2.0 * std::pow(r, 4) * std::cos(4 * w);
        d = std::pow(r, 8);
    }
    // Adds the next count samples to dry, and level times them to send when there is one.
    void AddTo(float* dry, float* send, float level, long count) {
        long i = 0;
        while (i < count) {
            if (lane == 0 && n >= rise && count - i >= 4) {
                for (int j = 0; j < 4; ++j) {
                    dry[i + j] += float(now[j]);
                    if (send) send[i + j] += float(now[j]) * level;
                }
                Step();
                i += 4;
                n += 4;
                continue;
            }
            float v = float(now[lane]);
            if (n < rise) v *= float(n) / float(rise);
            dry[i] += v;
            if (send) send[i] += v * level;
            ++i;
            ++n;
            if (++lane == 4) {
                lane = 0;
                Step();
            }
        }
    }

  private:
    void Step() {
        for (int j = 0; j < 4; ++j) {
            const double following = c * next[j] - d * now[j];
            now[j] = next[j];
            next[j] = following;
        }
    }
    double now[4], next[4];  // x[m .. m+3] and x[m+4 .. m+7] of the current block m
    double c = 0, d = 0;
    long rise;
    long n = 0;    // samples emitted
    int lane = 0;  // position inside the current block
};

// Runs add(dry, send, count) over the stretch [start, start + length) of the bus, in one or two
// pieces on a loop (the end continues at the start), cut at the end of a one-shot.
template <class Adder>
void AddSpan(const Bus& bus, long start, long length, Adder&& add) {
    Track& dry = *bus.dry;
    const long size = dry.Size();
    if (size == 0) return;
    long at = dry.wrap ? ((start % size) + size) % size : start;
    while (length > 0 && at < size) {
        const long run = std::min(length, size - at);
        add(dry.samples.data() + at, bus.send ? bus.send->samples.data() + at : nullptr, run);
        length -= run;
        at = dry.wrap ? 0 : size;
    }
}

// A struck bar or mallet: each partial rings down on its own decay until it is inaudible; a short
// attack keeps the onset from clicking.
void Strike(const Bus& bus, double at, double hz, float amp, const std::vector<Partial>& partials,
            float attack = 0.002f) {
    const int rate = bus.dry->rate;
    const long start = bus.dry->IndexOf(at);
    const long attackSamples = std::max(1L, long(double(attack) * rate));
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        const double gain = double(amp) * p.gain;
        if (f <= 0 || f > 0.45 * rate || gain <= bus.dry->floor || p.decay <= 0) continue;
        const long length = long(p.decay * std::log(gain / bus.dry->floor) * rate);
        DampedSine partial(gain, TAU * f / rate, std::exp(-1.0 / (double(p.decay) * rate)), attackSamples);
        AddSpan(bus, start, length,
                [&](float* dry, float* send, long count) { partial.AddTo(dry, send, bus.sendLevel, count); });
    }
}

// A soft sustained chord tone: two slightly detuned sines and a little of the octave, with
// raised-cosine swells in and out.
void Pad(const Bus& bus, double at, double seconds, double hz, float amp, float attack = 0.5f,
         float release = 0.9f) {
    static thread_local std::vector<float> voice;
    const int rate = bus.dry->rate;
    const long hold = long(seconds * rate);
    const long fadeIn = std::max(1L, long(attack * rate));
    const long fadeOut = std::max(1L, long(release * rate));
    const long length = hold + fadeOut;
    voice.assign(size_t(length), 0.0f);
    const struct {
        double ratio;
        double gain;
    } parts[] = {{0.9975, 0.5}, {1.0025, 0.5}, {2.0, 0.12}};
    for (const auto& p : parts) {
        DampedSine(double(amp) * p.gain, TAU * hz * p.ratio / rate, 1.0, 1)
            .AddTo(voice.data(), nullptr, 0, length);
    }
    const uint32_t stepIn = uint32_t(2147483648.0 / double(fadeIn));
    const uint32_t stepOut = uint32_t(2147483648.0 / double(fadeOut));
    uint32_t swell = CosinePhase(0);
    for (long i = 0; i < std::min(fadeIn, length); ++i, swell += stepIn)
        voice[size_t(i)] *= 0.5f - 0.5f * SINE.At(swell);
    swell = CosinePhase(0);
    for (long i = hold; i < length; ++i, swell += stepOut) voice[size_t(i)] *= 0.5f + 0.5f * SINE.At(swell);
    Mix(bus, bus.dry->IndexOf(at), voice);
}

// A falling sine: the low body of a wooden knock.
void Thump(const Bus& bus, double at, double fromHz, double toHz, float amp, float decay) {
    const int rate = bus.dry->rate;
    const long count = long(decay * std::log(amp / bus.dry->floor) * rate);
    const float falloff = float(std::exp(-1.0 / (double(decay) * rate)));
    const double glide = std::exp(std::log(toHz / fromHz) / (double(decay) * 3.0 * rate));
    double hz = fromHz;
    uint32_t phase = 0;
    float envelope = amp;
    Render(bus, bus.dry->IndexOf(at), count, [&](long i) {
        const float rise = i < 40 ? float(i) / 40.0f : 1.0f;
        const float value = envelope * rise * SINE.At(phase);
        phase += PhaseStep(hz, rate);
        hz = std::max(toHz, hz * glide);
        envelope *= falloff;
        return value;
    });
}

// A burst of band-limited noise: the contact of a strike, or a shaker grain.
void NoiseBurst(const Bus& bus, double at, float amp, float decay, float lowCut, float highCut,
                Noise& noise) {
    const int rate = bus.dry->rate;
    const long count = long(decay * std::log(amp / bus.dry->floor) * rate);
    const float falloff = float(std::exp(-1.0 / (double(decay) * rate)));
    const float high = 1.0f - float(std::exp(-TAU * highCut / rate));
    const float low = 1.0f - float(std::exp(-TAU * lowCut / rate));
    float smoothHigh = 0, smoothLow = 0, envelope = amp;
    Render(bus, bus.dry->IndexOf(at), count, [&](long i) {
        const float rise = i < 16 ? float(i) / 16.0f : 1.0f;
        smoothHigh += high * (noise.Next() - smoothHigh);  // below highCut
        smoothLow += low * (smoothHigh - smoothLow);       // minus below lowCut
        const float value = envelope * rise * (smoothHigh - smoothLow);
        envelope *= falloff;
        return value;
    });
}

// dry += wet × reverb(send): a small room of four damped combs into two all-passes. A loop's end is
// run through first, so its start hears that tail.
void ApplyReverb(Track& dry, const Track& send, float wet, float size, float feedback) {
    struct Line {
        std::vector<float> buffer;
        size_t pos = 0;
        float damp = 0;
    };
    const float combMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
    const float allpassMs[2] = {5.0f, 1.7f};
    std::array<Line, 4> combs;
    std::array<Line, 2> allpasses;
    for (int i = 0; i < 4; ++i)
        combs[size_t(i)].buffer.assign(std::max<size_t>(1, size_t(combMs[i] * size * dry.rate / 1000)), 0);
    for (int i = 0; i < 2; ++i)
        allpasses[size_t(i)].buffer.assign(std::max<size_t>(1, size_t(allpassMs[i] * dry.rate / 1000)), 0);
    const auto process = [&](float in) {
        float sum = 0;
        for (Line& c : combs) {
            const float out = c.buffer[c.pos];
            c.damp += 0.35f * (out - c.damp);  // high frequencies die first, as in wooden rooms
            c.buffer[c.pos] = in + c.damp * feedback;
            if (++c.pos == c.buffer.size()) c.pos = 0;
            sum += out;
        }
        float out = sum * 0.25f;
        for (Line& a : allpasses) {
            const float delayed = a.buffer[a.pos];
            const float input = out + delayed * 0.5f;
            a.buffer[a.pos] = input;
            if (++a.pos == a.buffer.size()) a.pos = 0;
            out = delayed - input * 0.5f;
        }
        return out;
    };
    const long n = dry.Size();
    if (dry.wrap) {
        // The tail has died away well within a few seconds; that much of the end warms it up.
        for (long i = std::max(0L, n - 4L * dry.rate); i < n; ++i) process(send.samples[size_t(i)]);
    }
    for (long i = 0; i < n; ++i) dry.samples[size_t(i)] += wet * process(send.samples[size_t(i)]);
}

// A gentle one-pole low-pass (warms the mix); a loop is warmed up on its own end first.
void LowPass(Track& track, float cutoffHz) {
    const float k = 1.0f - float(std::exp(-TAU * cutoffHz / track.rate));
    float state = 0;
    if (track.wrap) {
        for (long i = std::max(0L, track.Size() - 2000); i < track.Size(); ++i)
            state += k * (track.samples[size_t(i)] - state);
    }
    for (float& s : track.samples) {
        state += k * (s - state);
        s = state;
    }
}

// Scales to the given peak, fades the last few milliseconds of a one-shot to exact silence, and
// converts to 16-bit PCM.
engine::AudioClipPtr Finish(const std::string& name, Track& track, float peak) {
    float loudest = 0;
    for (float s : track.samples) loudest = std::max(loudest, std::fabs(s));
    const float scale = loudest > 0 ? peak / loudest : 0.0f;
    const long tail = track.wrap ? 0 : std::min<long>(track.Size(), long(0.005 * track.rate));
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = track.rate;
    clip->channels = 1;
    clip->samples.resize(track.samples.size());
    const long n = track.Size();
    for (long i = 0; i < n; ++i) {
        float v = track.samples[size_t(i)] * scale;
        if (i >= n - tail) v *= float(n - 1 - i) / float(std::max(1L, tail));
        clip->samples[size_t(i)] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
    return clip;
}

// --- timbres ---

// A rosewood bar: the strong fourth partial of a tuned bar, a faint tenth.
std::vector<Partial> Marimba(float decay) {
    return {{1.0, 1.0f, decay}, {4.0, 0.22f, decay * 0.3f}, {9.9, 0.04f, decay * 0.12f}};
}
// A softer, rounder mallet for the falling phrase of a lost game.
std::vector<Partial> MutedMarimba(float decay) {
    return {{1.0, 1.0f, decay}, {2.0, 0.08f, decay * 0.5f}, {4.0, 0.08f, decay * 0.25f}};
}
std::vector<Partial> PluckedBass() {
    return {{1.0, 1.0f, 0.5f}, {2.0, 0.3f, 0.2f}, {3.0, 0.08f, 0.12f}};
}
std::vector<Partial> Bell(float decay) {
    return {{1.0, 1.0f, decay},
            {2.0, 0.3f, decay * 0.5f},
            {3.0, 0.1f, decay * 0.35f},
            {4.2, 0.08f, decay * 0.2f}};
}

// --- the music ---

struct Chord {
    int bassRoot;
    int bassFifth;
    std::array<int, 3> pad;
    std::array<int, 4> arpeggio;
};

const Chord F{41, 48, {53, 57, 60}, {60, 65, 69, 72}};
const Chord Dm{38, 45, {53, 57, 62}, {62, 65, 69, 74}};
const Chord Bb{46, 41, {53, 58, 62}, {62, 65, 70, 74}};
const Chord C{48, 43, {52, 55, 60}, {60, 64, 67, 72}};
const Chord Am{45, 40, {52, 57, 60}, {60, 64, 69, 72}};
const Chord Gm{43, 38, {55, 58, 62}, {62, 67, 70, 74}};

struct MelodyNote {
    int bar;
    float beat;
    int note;
};

// Sixteen bars in F major; bar 16 leans on C so that the loop falls back home to bar 1.
const std::vector<MelodyNote>& Melody() {
    static const std::vector<MelodyNote> notes = {
        {0, 0, 72},    {0, 1, 69},     {0, 2, 72},    {0, 2.5f, 74},  {0, 3, 72},    {1, 0, 69},
        {1, 1.5f, 65}, {1, 2, 69},     {1, 3, 74},    {2, 0, 74},     {2, 1, 72},    {2, 1.5f, 70},
        {2, 2, 74},    {2, 3.5f, 77},  {3, 0, 76},    {3, 2, 74},     {3, 3, 72},    {4, 0, 72},
        {4, 1, 69},    {4, 2, 72},     {4, 2.5f, 77}, {4, 3, 76},     {4, 3.5f, 74}, {5, 0, 72},
        {5, 1.5f, 69}, {5, 2, 64},     {5, 3, 69},    {6, 0, 70},     {6, 1, 74},    {6, 2, 77},
        {6, 3, 74},    {7, 0, 67},     {7, 1, 72},    {7, 2, 76},     {8, 0, 77},    {8, 1.5f, 76},
        {8, 2, 74},    {8, 3, 69},     {9, 0, 74},    {9, 1, 77},     {9, 2, 74},    {9, 3, 70},
        {10, 0, 72},   {10, 1.5f, 69}, {10, 2, 65},   {10, 3, 69},    {11, 0, 67},   {11, 1, 72},
        {11, 2, 76},   {11, 3.5f, 74}, {12, 0, 74},   {12, 1, 77},    {12, 2, 81},   {12, 3.5f, 79},
        {13, 0, 77},   {13, 1, 74},    {13, 2, 70},   {13, 3, 74},    {14, 0, 74},   {14, 1, 70},
        {14, 2, 67},   {14, 3, 70},    {15, 0, 76},   {15, 1.5f, 74}, {15, 2, 72},   {15, 3, 67},
    };
    return notes;
}

}  // namespace

engine::AudioClipPtr SoundSynth::Campaign() {
    const std::array<const Chord*, 16> bars = {&F,  &Dm, &Bb, &C, &F,  &Am, &Bb, &C,
                                               &Dm, &Bb, &F,  &C, &Dm, &Bb, &Gm, &C};
    const double bar = CAMPAIGN_SECONDS / double(bars.size());
    const double beat = bar / 4.0;
    Track dry(CAMPAIGN_SECONDS, MUSIC_RATE, true, MUSIC_SILENT);
    Track send(CAMPAIGN_SECONDS, MUSIC_RATE, true, MUSIC_SILENT);
    const Bus padBus{&dry, &send, 0.4f};
    const Bus bassBus{&dry};
    const Bus arpBus{&dry, &send, 0.6f};
    const Bus leadBus{&dry, &send, 0.35f};
    Noise noise;
    const int arpeggioOrder[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& chord = *bars[b];
        const double start = double(b) * bar;
        for (int note : chord.pad) Pad(padBus, start, bar, MidiHz(note), 0.05f);
        Strike(bassBus, start, MidiHz(chord.bassRoot), 0.26f, PluckedBass(), 0.008f);
        Strike(bassBus, start + 2 * beat, MidiHz(chord.bassFifth), 0.17f, PluckedBass(), 0.008f);
        for (int e = 0; e < 8; ++e) {
            const float accent = (e % 2 == 0) ? 1.0f : 0.75f;
            Strike(arpBus, start + e * beat / 2, MidiHz(chord.arpeggio[size_t(arpeggioOrder[e])]),
                   0.06f * accent, Marimba(0.35f));
        }
        // The second half gets a soft shaker on the off-beats for a little lift.
        if (b >= 8) {
            for (int e = 1; e < 8; e += 2)
                NoiseBurst(bassBus, start + e * beat / 2, 0.05f, 0.025f, 4000, 9000, noise);
        }
    }
    for (const MelodyNote& m : Melody()) {
        const float accent = m.beat == 0 ? 1.0f : 0.85f;
        Strike(leadBus, double(m.bar) * bar + double(m.beat) * beat, MidiHz(m.note), 0.3f * accent,
               Marimba(0.6f));
    }
    ApplyReverb(dry, send, 0.5f, 1.6f, 0.8f);
    LowPass(dry, 5500.0f);
    return Finish("campaign", dry, 0.5f);
}

engine::AudioClipPtr SoundSynth::BlockDrop() {
    Track dry(0.42, EFFECT_RATE, false);
    Track send(0.42, EFFECT_RATE, false);
    const Bus bus{&dry, &send, 0.5f};
    Noise noise;
    // A main knock and a softer, slightly lower one as the blocks settle.
    const struct {
        double at;
        float amp;
        double pitch;
    } knocks[] = {{0.0, 1.0f, 1.0}, {0.055, 0.38f, 0.93}};
    for (const auto& k : knocks) {
        Strike(bus, k.at, k.pitch, k.amp,
               {{520, 1.0f, 0.045f}, {1190, 0.55f, 0.028f}, {2040, 0.3f, 0.016f}, {3350, 0.12f, 0.009f}},
               0.0008f);
        Thump(bus, k.at, 180 * k.pitch, 115 * k.pitch, 0.6f * k.amp, 0.05f);
        NoiseBurst(bus, k.at, 0.45f * k.amp, 0.0015f, 700, 5000, noise);
    }
    ApplyReverb(dry, send, 0.12f, 0.6f, 0.6f);
    return Finish("block_drop", dry, 0.8f);
}

engine::AudioClipPtr SoundSynth::Click() {
    Track dry(0.09, EFFECT_RATE, false);
    const Bus bus{&dry};
    Noise noise;
    Strike(bus, 0.0, 1.0, 1.0f, {{1500, 1.0f, 0.012f}, {2650, 0.4f, 0.007f}, {820, 0.35f, 0.016f}}, 0.0006f);
    NoiseBurst(bus, 0.0, 0.3f, 0.0008f, 900, 6000, noise);
    return Finish("Click", dry, 0.55f);
}

engine::AudioClipPtr SoundSynth::Victory() {
    Track dry(2.3, EFFECT_RATE, false);
    Track send(2.3, EFFECT_RATE, false);
    const Bus bus{&dry, &send, 0.45f};
    const int rising[] = {72, 77, 81, 84};
    for (int i = 0; i < 4; ++i) Strike(bus, 0.1 * i, MidiHz(rising[i]), 0.7f, Marimba(0.5f));
    for (int note : {77, 81, 84, 89}) Strike(bus, 0.45, MidiHz(note), 0.45f, Bell(0.9f));
    for (int note : {65, 69, 72}) Pad(bus, 0.4, 0.6, MidiHz(note), 0.08f, 0.15f, 0.8f);
    ApplyReverb(dry, send, 0.3f, 1.2f, 0.75f);
    return Finish("victory", dry, 0.75f);
}

engine::AudioClipPtr SoundSynth::GameOver() {
    Track dry(2.5, EFFECT_RATE, false);
    Track send(2.5, EFFECT_RATE, false);
    const Bus bus{&dry, &send, 0.45f};
    const int falling[] = {69, 65, 62};
    for (int i = 0; i < 3; ++i) Strike(bus, 0.22 * i, MidiHz(falling[i]), 0.7f, MutedMarimba(0.55f), 0.004f);
    for (int note : {50, 57, 62, 65}) Strike(bus, 0.7, MidiHz(note), 0.4f, MutedMarimba(1.0f), 0.006f);
    for (int note : {50, 57, 65}) Pad(bus, 0.66, 0.5, MidiHz(note), 0.07f, 0.2f, 1.0f);
    ApplyReverb(dry, send, 0.3f, 1.2f, 0.75f);
    LowPass(dry, 3500.0f);
    return Finish("game_over", dry, 0.65f);
}

engine::AudioClipPtr SoundSynth::Reward() {
    Track dry(1.5, EFFECT_RATE, false);
    Track send(1.5, EFFECT_RATE, false);
    const Bus bus{&dry, &send, 0.5f};
    const int chime[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) Strike(bus, 0.07 * i, MidiHz(chime[i]), i == 3 ? 0.5f : 0.6f, Bell(0.45f));
    // A few faint sparkles after the chime; fixed times and pitches keep it the same every run.
    const struct {
        double at;
        double hz;
    } sparkles[] = {{0.26, 4186}, {0.33, 5274}, {0.41, 4699}, {0.5, 5920}, {0.6, 5274}, {0.71, 6272}};
    for (const auto& s : sparkles) Strike(bus, s.at, s.hz, 0.08f, {{1.0, 1.0f, 0.06f}});
    ApplyReverb(dry, send, 0.3f, 1.0f, 0.7f);
    return Finish("reward", dry, 0.7f);
}

std::vector<engine::AudioClipPtr> SoundSynth::MakeAll() {
    // The clips never change, so one synthesis serves every engine of the process (tests make
    // hundreds); the first call pays the few tens of milliseconds.
    static const std::vector<engine::AudioClipPtr> clips = {Campaign(), BlockDrop(), Click(),
                                                            Victory(),  GameOver(),  Reward()};
    return clips;
}

void SoundSynth::RegisterAll(engine::Resources& resources) {
    for (const auto& clip : MakeAll()) resources.RegisterClip(clip);
}

}  // namespace game::art
