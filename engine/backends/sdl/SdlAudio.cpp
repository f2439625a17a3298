/*
 * Plays clips through SDL_mixer along two paths. Play turns a clip into a chunk in the device's
 * format, cached until Close, and runs it on the voice's reserved channel; PlayShared leaves a
 * long clip as it is and registers a stream that MusicHook mixes on the audio thread. One-shots
 * share the channels above the voices. The game's side and the hook meet in streams and fading,
 * under streamMutex, so a change to a voice's pause or level goes to both its channel and its
 * stream. Open must succeed before CreateVoice hands out voices.
 */
#include "engine/backends/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace engine::sdl {

namespace {

constexpr int ONE_SHOT_GROUP = 1;

// Low byte first, as RIFF wants, whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Rounds to the nearest mixer step: 0.5 gives 64, and 1.5 gives 192, cut to 128.
int MixerVolume(float volume) {
    return std::clamp(int(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

}  // namespace

SdlAudio::~SdlAudio() {
    Close();
}

// Returns at once when already open, so new options need a Close first. subsystemStarted tracks
// the SDL subsystem apart from the mixer, so that a failed attempt undoes what it started and
// Close quits it once.
bool SdlAudio::Open(const Options& options) {
    if (open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        subsystemStarted = true;
        if (OpenWithCurrentDriver(options)) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
    log::Warning(std::string("no sound device (") + SDL_GetError() + "), playing silently");
    // Override so that even an SDL_AUDIODRIVER naming a missing driver gives way to the dummy one.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        subsystemStarted = true;
        if (!OpenWithCurrentDriver(options)) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemStarted = false;
        }
    }
#if SDL_VERSION_ATLEAST(2, 24, 0)
    // Lifts the override, so a later Open tries the real driver first again.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
#endif
    if (!open) log::Error(std::string("audio disabled: ") + SDL_GetError());
    return open;
}

// Voices get the lowest channels and one-shots the rest: with the default options 0 to 15 and 16
// to 39. At least one of each is kept even if the options ask for none.
bool SdlAudio::OpenWithCurrentDriver(const Options& options) {
    if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.bufferFrames) != 0)
        return false;
    voiceChannels = std::max(1, options.voices);
    totalChannels = voiceChannels + std::max(1, options.oneShotChannels);
    Mix_AllocateChannels(totalChannels);
    Mix_ReserveChannels(voiceChannels);
    Mix_GroupChannels(voiceChannels, totalChannels - 1, ONE_SHOT_GROUP);
    // The device may settle on another rate or channel count than was asked for; clips and streams
    // are converted to what is reported here.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        Mix_CloseAudio();
        return false;
    }
    deviceRate = frequency;
    deviceFormat = format;
    deviceChannels = channels;
    // The hook writes 16-bit samples, so on any other format it is left out and PlayShared falls
    // back to chunks.
    if (deviceFormat == AUDIO_S16SYS) Mix_HookMusic(&SdlAudio::MusicHook, this);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    open = true;
    return true;
}

// Also works on a device that never opened. The hook comes off and the channels halt before the
// chunks are freed, as the mixer could still be reading them; chunkSamples goes after the chunks
// that point into it.
void SdlAudio::Close() {
    if (open) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [key, chunk] : chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    chunks.clear();
    chunkSamples.clear();
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        streams.clear();
        fading.clear();
    }
    voices.clear();
    oneShotOwner.clear();
    oneShotLevel.clear();
    if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    open = false;
    driver.clear();
}

// The id is the lowest free reserved channel, so ids are reused after DestroyVoice. By default the
// seventeenth voice gets -1, an id that FindVoice never finds.
int SdlAudio::CreateVoice() {
    if (!open) return -1;
    for (int channel = 0; channel < voiceChannels; ++channel) {
        if (voices.count(channel)) continue;
        voices[channel] = Voice{{}, channel};
        return channel;
    }
    log::Warning("every audio voice is taken; a source stays silent");
    return -1;
}

void SdlAudio::DestroyVoice(int voice) {
    if (!FindVoice(voice)) return;
    Stop(voice);
    voices.erase(voice);
}

SdlAudio::Voice* SdlAudio::FindVoice(int voice) {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
}

const SdlAudio::Voice* SdlAudio::FindVoice(int voice) const {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
}

// A 7.9-second clip goes to Play, one of 8 seconds is streamed. An unknown voice also goes to
// Play, which ignores it.
void SdlAudio::PlayShared(int voice, const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
    if (!clip) return;
    Voice* v = FindVoice(voice);
    const bool streamable = open && deviceFormat == AUDIO_S16SYS && clip->channels >= 1 &&
                            clip->sampleRate >= 1 && clip->Length() >= STREAM_SECONDS;
    if (!v || !streamable) return Play(voice, *clip, loop, volume);
    // An earlier Play may have left a chunk sounding on this channel.
    Mix_HaltChannel(v->channel);
    v->volume = volume;
    v->paused = false;
    AudioStream stream;
    stream.clip = clip;
    stream.step = StreamStep(clip->sampleRate, deviceRate);
    stream.loop = loop;
    stream.gain = v->Gain(masterVolume);
    stream.FadeIn(FadeFrames());
    std::lock_guard<std::mutex> lock(streamMutex);
    // The old stream moves to fading while the new one rises, so the two overlap.
    RetireStream(voice);
    streams[voice] = std::move(stream);
}

int SdlAudio::FadeFrames() const {
    return std::max(1, int(std::lround(float(deviceRate) * STREAM_FADE_SECONDS)));
}

// The caller must already hold streamMutex; locking it here would deadlock, as std::mutex is not
// recursive.
void SdlAudio::RetireStream(int voice) {
    auto it = streams.find(voice);
    if (it == streams.end()) return;
    AudioStream& old = it->second;
    // A paused or ended stream is silent already.
    if (!old.paused && !old.finished) {
        old.FadeOut(FadeFrames());
        fading.push_back(std::move(old));
    }
    streams.erase(it);
}


void SdlAudio::StopStream(int voice) {
    std::lock_guard<std::mutex> lock(streamMutex);
    RetireStream(voice);
}

// Runs on the audio thread. The lock is held for the whole mix because mixing points into streams
// and fading, which the game's side may change. bytes counts all channels: 4096 bytes of stereo
// are 1024 frames of 4 bytes.
void SdlAudio::MusicHook(void* device, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudio*>(device);
    std::lock_guard<std::mutex> lock(self->streamMutex);
    self->mixing.clear();
    for (auto& [voice, s] : self->streams) self->mixing.push_back(&s);
    for (AudioStream& s : self->fading) self->mixing.push_back(&s);
    const int frameBytes = int(sizeof(int16_t)) * std::max(1, self->deviceChannels);
    MixStreams(self->mixing, reinterpret_cast<int16_t*>(stream), bytes / frameBytes, self->deviceChannels);
    // A finished stream in streams is not removed here, so that IsPlaying can still see that it
    // ended.
    std::erase_if(self->fading, [](const AudioStream& s) { return s.finished; });
}

// Retires any stream first, so that a voice does not sound on both paths. A clip that yields no
// chunk still stops what played before. A loop count of -1 repeats without end, 0 plays once.
void SdlAudio::Play(int voice, const AudioClip& clip, bool loop, float volume) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    StopStream(voice);
    Mix_Chunk* chunk = ChunkFor(clip);
    Mix_HaltChannel(v->channel);
    v->volume = volume;
    v->paused = false;
    if (!chunk) return;
    ApplyChannelVolume(v->channel, volume, v->ignoreListener);
    if (Mix_PlayChannel(v->channel, chunk, loop ? -1 : 0) < 0)
        log::Warning(std::string("play: ") + Mix_GetError());
    Mix_Resume(v->channel);
}

// Also ends the one-shots started on this voice; those from PlayOneShot have no owner and play on.
// A stream fades out, whereas channels halt at once.
void SdlAudio::Stop(int voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    StopStream(voice);
    Mix_HaltChannel(v->channel);
    v->paused = false;
    for (auto it = oneShotOwner.begin(); it != oneShotOwner.end();) {
        if (it->second == voice) {
            Mix_HaltChannel(it->first);
            it = oneShotOwner.erase(it);
        } else {
            ++it;
        }
    }
}

// The state is kept in three places: the voice, for IsPlaying and later one-shots; the stream, for
// the audio thread; and the mixer's channels, the voice's one-shots included.
void SdlAudio::SetPaused(int voice, bool paused) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->paused = paused;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        if (auto it = streams.find(voice); it != streams.end()) it->second.paused = paused;
    }
    const auto apply = [paused](int channel) { paused ? Mix_Pause(channel) : Mix_Resume(channel); };
    apply(v->channel);
    for (const auto& [channel, owner] : oneShotOwner) {
        if (owner == voice) apply(channel);
    }
}

void SdlAudio::SetVolume(int voice, float volume) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->volume = volume;
    ApplyChannelVolume(v->channel, volume, v->ignoreListener);
    RefreshStreamGains();
}

// A stream entry decides when there is one, since PlayShared halted the channel. One-shots on the
// voice do not count.
bool SdlAudio::IsPlaying(int voice) const {
    const Voice* v = FindVoice(voice);
    if (!v) return false;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        if (auto it = streams.find(voice); it != streams.end()) return !it->second.finished && !v->paused;
    }
    // Our own flag, not Mix_Paused: the mixer stamps a pause with the tick count, and one made in
    // SDL's first millisecond reads as no pause at all.
    return Mix_Playing(v->channel) && !v->paused;
}

// Streams in fading are not visited and keep the gain they had.
void SdlAudio::RefreshStreamGains() {
    std::lock_guard<std::mutex> lock(streamMutex);
    for (auto& [voice, stream] : streams) {
        if (const Voice* v = FindVoice(voice)) stream.gain = v->Gain(masterVolume);
    }
}

// The channel may last have belonged to a voice; without the erase, that voice's Stop or pause
// would hit this sound too.
void SdlAudio::PlayOneShot(const AudioClip& clip, float volume) {
    if (const int channel = PlayOnFreeChannel(clip, volume); channel >= 0) oneShotOwner.erase(channel);
}

// An unknown voice still gets its sound, but unowned. On a paused voice the one-shot waits until
// SetPaused resumes it.
void SdlAudio::PlayOneShotOnVoice(int voice, const AudioClip& clip, float volume) {
    const Voice* v = FindVoice(voice);
    if (!v) return PlayOneShot(clip, volume);
    const int channel = PlayOnFreeChannel(clip, volume);
    if (channel < 0) return;
    oneShotOwner[channel] = voice;
    if (v->paused) Mix_Pause(channel);
}

// Returns the channel used, or -1 if nothing started. Mix_Playing also counts paused channels, so
// a paused one-shot does not look free.
int SdlAudio::PlayOnFreeChannel(const AudioClip& clip, float volume) {
    if (!open) return -1;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    int channel = -1;
    for (int c = voiceChannels; c < totalChannels; ++c) {
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) {
        // Every channel busy: the sound that started longest ago gives way.
        channel = Mix_GroupOldest(ONE_SHOT_GROUP);
        if (channel < 0) return -1;
        Mix_HaltChannel(channel);
    }
    // The volume is set before the chunk starts so that no sample plays at the last level.
    oneShotLevel[channel] = volume;
    ApplyChannelVolume(channel, volume, false);
    if (Mix_PlayChannel(channel, chunk, 0) < 0) return -1;
    Mix_Resume(channel);
    return channel;
}

// The clamped value is kept even while closed, for sounds started later. Each level is scaled anew
// from the sound's own volume, so repeated changes do not add up.
void SdlAudio::SetMasterVolume(float volume) {
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (!open) return;
    for (const auto& [id, v] : voices) ApplyChannelVolume(v.channel, v.volume, v.ignoreListener);
    for (const auto& [channel, level] : oneShotLevel) ApplyChannelVolume(channel, level, false);
    RefreshStreamGains();
}

void SdlAudio::SetIgnoreListenerVolume(int voice, bool ignore) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->ignoreListener = ignore;
    ApplyChannelVolume(v->channel, v->volume, ignore);
    RefreshStreamGains();
}

// With a master volume of 0.5, a volume of 0.8 gives 0.4, or 51 of 128; a voice that ignores the
// listener gets 102.
void SdlAudio::ApplyChannelVolume(int channel, float volume, bool ignoreListener) const {
    if (!open) return;
    Mix_Volume(channel, MixerVolume(volume * (ignoreListener ? 1.0f : masterVolume)));
}

// The first play converts the clip and later ones reuse the chunk. Failures are not cached, so the
// next play tries again.
Mix_Chunk* SdlAudio::ChunkFor(const AudioClip& clip) {
    if (!open || clip.samples.empty() || clip.channels < 1 || clip.sampleRate < 1) return nullptr;
    const ClipKey key = ClipKey::Of(clip);
    if (auto it = chunks.find(key); it != chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (deviceFormat == AUDIO_S16SYS) {
        // Converted here, straight into the device's layout: the mixer's own path goes through a
        // float buffer several times the clip's size and a slow resampler, which for the long
        // music clip cost tens of megabytes and milliseconds at start-up.
        std::vector<int16_t> converted = ConvertClip(clip, deviceRate, deviceChannels);
        if (!converted.empty()) {
            chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(converted.data()),
                                      Uint32(converted.size() * sizeof(int16_t)));
            // Moving the vector leaves its buffer in place, so the chunk's pointer stays valid.
            if (chunk) chunkSamples[chunk] = std::move(converted);  // the chunk only borrows it
        }
    } else {
        const std::vector<uint8_t> wav = EncodeWav(clip);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    if (!chunk) {
        log::Warning("cannot load clip " + clip.name + ": " + Mix_GetError());
        return nullptr;
    }
    chunks[key] = chunk;
    return chunk;
}

// A 44-byte header, then the samples. The RIFF size leaves out the first 8 bytes, hence 36 plus
// the data: 1000 mono samples at 44100 Hz give 2000 data bytes, a RIFF size of 2036, 88200 bytes a
// second and 2 bytes a frame.
std::vector<uint8_t> SdlAudio::EncodeWav(const AudioClip& clip) {
    const uint16_t channels = uint16_t(std::max(1, clip.channels));
    const uint32_t rate = uint32_t(std::max(1, clip.sampleRate));
    const uint32_t dataBytes = uint32_t(clip.samples.size() * sizeof(int16_t));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(uint8_t(c));
    PutU32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(uint8_t(c));
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * channels * 2);
    PutU16(out, uint16_t(channels * 2));
    PutU16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(uint8_t(c));
    PutU32(out, dataBytes);
    for (int16_t s : clip.samples) PutU16(out, uint16_t(s));
    return out;
}

}  // namespace engine::sdl
