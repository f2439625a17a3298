#pragma once

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Platform.h"

// Passes every call to the real audio device and notes the clips it starts, so the windowed
// automation snapshot lists the sounds played, as the headless one does.
namespace app {

class AudioRecorder : public engine::IAudioDevice {
  public:
    explicit AudioRecorder(engine::IAudioDevice& device_) : device(device_) {}

    int CreateVoice() override { return device.CreateVoice(); }
    void DestroyVoice(int voice) override { device.DestroyVoice(voice); }
    void Play(int voice, const engine::AudioClip& clip, bool loop, float volume) override {
        Note(clip);
        device.Play(voice, clip, loop, volume);
    }
    void PlayShared(int voice, const engine::AudioClipPtr& clip, bool loop, float volume) override {
        if (clip) Note(*clip);
        device.PlayShared(voice, clip, loop, volume);
    }
    void Stop(int voice) override { device.Stop(voice); }
    void SetPaused(int voice, bool paused) override { device.SetPaused(voice, paused); }
    void SetVolume(int voice, float volume) override { device.SetVolume(voice, volume); }
    bool IsPlaying(int voice) const override { return device.IsPlaying(voice); }
    void PlayOneShot(const engine::AudioClip& clip, float volume) override {
        Note(clip);
        device.PlayOneShot(clip, volume);
    }
    void PlayOneShotOnVoice(int voice, const engine::AudioClip& clip, float volume) override {
        Note(clip);
        device.PlayOneShotOnVoice(voice, clip, volume);
    }
    void SetMasterVolume(float volume) override { device.SetMasterVolume(volume); }
    void SetIgnoreListenerVolume(int voice, bool ignore) override {
        device.SetIgnoreListenerVolume(voice, ignore);
    }

    // Off outside automation: nobody would take the names, and the list would only grow.
    bool recording = false;
    // Clip names started since the last call, in order.
    std::vector<std::string> TakePlayed() {
        std::vector<std::string> out;
        out.swap(played);
        return out;
    }

  private:
    void Note(const engine::AudioClip& clip) {
        if (recording) played.push_back(clip.name);
    }
    engine::IAudioDevice& device;
    std::vector<std::string> played;
};

}  // namespace app
