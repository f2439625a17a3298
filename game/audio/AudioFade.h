#pragma once

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Tween.h"

// The music player: a main source for the current track, an auxiliary one that carries the
// previous track out during a cross-fade (the two swap roles), and volume fades. Driven by
// AudioController; lives on its object.
class AudioFade : public engine::Component {
  public:
    static constexpr float defaultFadeTime = 0.25f;

    engine::Ref<engine::AudioSource> mainAudio;
    engine::Ref<engine::AudioSource> auxiliaryAudio;
    float soundVolume = 1.0f;           // what the main source fades to
    float auxiliaryAudioVolume = 0.0f;  // what the outgoing track fades to in a cross-fade
    bool loop = true;
    bool isFading = false;
    engine::SequencePtr fadeSeq;
    engine::SequencePtr crossFadeSeq;

    bool IsMute() const;
    void SetIsMute(bool mute);

    void Awake() override;

    // Brings clip in on the main source while the old track fades out on the other.
    void CrossFade(const engine::AudioClipPtr& clip, float mainFadeTime, float auxiliaryFadeTime,
                   engine::Ease mainFadeEase, engine::Ease auxiliaryFadeEase);
    // Fades clip in from silence; plays nothing while the main source has never had a clip.
    void FadeByClip(const engine::AudioClipPtr& clip, float time, engine::Ease ease);
    // Fades the current track to soundVolume.
    void FadeOnly(float time, engine::Ease ease);
    void PlayWithoutFade(const engine::AudioClipPtr& clip);
    // Stops the main source, cancelling a fade; it rests at soundVolume.
    void Stop();
    void StopAuxiliaryAudio();
    void Pause();
    void Resume();

  private:
    void DoFade(float time, engine::Ease ease);
    void ResetFadeSequence();
};
