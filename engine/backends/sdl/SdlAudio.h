#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/AudioMix.h"
#include "engine/Platform.h"

struct Mix_Chunk;

// The desktop audio device on SDL2_mixer: each voice owns one reserved mixer channel (a looping
// voice is a looping channel), one-shots take the free channels. A long clip (the music) is not
// converted into a chunk: its voice streams it from the clip's own samples through the mixer's
// music hook, resampled as it goes (engine/AudioMix: it rises from silence and dies away when
// stopped or replaced). The desktop runner constructs it
// and calls Open once; with no sound card it falls back to SDL's dummy driver, and if even that
// fails every call plays nothing, so the game always starts.
namespace engine::sdl {

class SdlAudio : public IAudioDevice {
  public:
    struct Options {
        int frequency = 44100;
        int channels = 1;          // every sound is mono: a mono stream halves what the clips hold
        int bufferFrames = 1024;   // mixer latency: about 23 ms at 44.1 kHz
        int voices = 16;           // reserved channels for sources
        int oneShotChannels = 24;  // overlapping fire-and-forget sounds
    };

    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts SDL's audio subsystem and the mixer, falling back to the dummy driver. False only when
    // no driver at all could be opened; the device then stays silent.
    bool Open(const Options& options);
    bool Open() { return Open(Options{}); }
    // Stops everything and frees the mixer; Open may be called again.
    void Close();
    bool IsOpen() const { return open; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...), empty when closed.
    const std::string& DriverName() const { return driver; }
    // Converted clips held for reuse (one per distinct clip played).
    size_t CachedChunks() const { return chunks.size(); }

    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop, float volume) override;
    void PlayShared(int voice, const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    void PlayOneShotOnVoice(int voice, const AudioClip& clip, float volume) override;
    void SetMasterVolume(float volume) override;
    void SetIgnoreListenerVolume(int voice, bool ignore) override;

    // A clip as a RIFF WAVE file image (16-bit PCM): what the mixer loads, and what tools write out.
    static std::vector<uint8_t> EncodeWav(const AudioClip& clip);
    // Clips at least this long are streamed rather than converted.
    static constexpr float STREAM_SECONDS = 8.0f;

  private:
    struct Voice : VoiceState {
        int channel = -1;
    };

    bool OpenWithCurrentDriver(const Options& options);
    static void MusicHook(void* device, uint8_t* stream, int bytes);
    // Takes the voice's stream off it, to die away among the fading ones; under streamMutex.
    void RetireStream(int voice);
    void StopStream(int voice);
    int FadeFrames() const;
    void RefreshStreamGains();
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int PlayOnFreeChannel(const AudioClip& clip, float volume);
    void ApplyChannelVolume(int channel, float volume, bool ignoreListener) const;
    Voice* FindVoice(int voice);
    const Voice* FindVoice(int voice) const;

    bool open = false;
    bool subsystemStarted = false;
    std::string driver;
    int voiceChannels = 0;
    int totalChannels = 0;
    float masterVolume = 1.0f;
    std::map<int, Voice> voices;        // voice id (its channel) to state
    std::map<int, int> oneShotOwner;    // one-shot channel to the voice it belongs to
    std::map<int, float> oneShotLevel;  // one-shot channel to its own volume
    std::map<ClipKey, Mix_Chunk*> chunks;
    std::map<Mix_Chunk*, std::vector<int16_t>> chunkSamples;  // what chunks loaded in place point at
    // Streams by voice, and those fading out after they were stopped or replaced; the audio
    // thread reads both in the music hook, under streamMutex.
    std::map<int, AudioStream> streams;
    std::vector<AudioStream> fading;
    mutable std::mutex streamMutex;
    std::vector<AudioStream*> mixing;  // the audio thread's own list, kept to avoid allocating there
    int deviceRate = 0;
    int deviceChannels = 0;
    uint16_t deviceFormat = 0;
};

}  // namespace engine::sdl
