#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

// Audio clips (PCM in memory) and the audio source component that plays them on a device voice.
namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved
    float Length() const {
        return samples.empty() ? 0.0f : float(samples.size()) / float(channels) / float(sampleRate);
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    float Volume() const { return volume; }
    void SetVolume(float v);
    bool Mute() const { return mute; }
    void SetMute(bool m);
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // Plays a clip once over whatever this source plays, at volume × volumeScale; Stop and Pause
    // of this source reach it too.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    // A source that ignores the listener's volume (SetMasterVolume) keeps its own level.
    bool IgnoreListenerVolume() const { return ignoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float EffectiveVolume() const { return mute ? 0.0f : volume; }
    int voice = -1;
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
    bool ignoreListenerVolume = false;
};

}  // namespace engine
