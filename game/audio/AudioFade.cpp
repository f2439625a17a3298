/*
 * Drives two music sources through volume tweens. Starting a fade replaces both sequences with new
 * ones, so an older fade cannot go on writing volumes against the new one. The isFading flag spans
 * the time from a fade's start to its completion or cancellation, and soundVolume is the level the
 * main source is brought to.
 */
#include "audio/AudioFade.h"

#include <utility>

#include "engine/Tweens.h"

bool AudioFade::IsMute() const {
    return mainAudio && mainAudio->Mute();
}

void AudioFade::SetIsMute(bool mute) {
    if (mainAudio) mainAudio->SetMute(mute);
}

void AudioFade::Awake() {
    // Both music sources ignore the listener volume: muting sounds leaves the music playing.
    for (engine::AudioSource* source : {mainAudio.Get(), auxiliaryAudio.Get()}) {
        if (source) source->SetIgnoreListenerVolume(true);
    }
    if (mainAudio) mainAudio->loop = loop;
    fadeSeq = engine::tween::NewSequence(this);
    crossFadeSeq = engine::tween::NewSequence(this);
}

void AudioFade::PlayWithoutFade(const engine::AudioClipPtr& clip) {
    if (!mainAudio) return;
    mainAudio->clip = clip;
    mainAudio->SetVolume(soundVolume);
    mainAudio->Play();
}

// Callers must have checked mainAudio, which is used here without a test. The fade leaves from the
// source's present volume, which is why FadeByClip sets it to 0 first.
void AudioFade::DoFade(float time, engine::Ease ease) {
    ResetFadeSequence();
    isFading = true;
    // The callback holds a Ref and tests it, as the component may be gone when the tween
    // completes.
    const engine::Ref<AudioFade> self(this);
    fadeSeq->Append(engine::tween::FadeVolume(mainAudio.Get(), soundVolume, time));
    fadeSeq->SetEase(ease);
    fadeSeq->OnComplete([self] {
        if (self) self->isFading = false;
    });
}

// The old fade and its flag are cleared before the early return, so returning without a clip does
// not leave isFading set with nothing running.
void AudioFade::FadeByClip(const engine::AudioClipPtr& clip, float time, engine::Ease ease) {
    if (isFading) {
        ResetFadeSequence();
        isFading = false;
    }
    if (!mainAudio || !mainAudio->clip) return;
    mainAudio->clip = clip;
    mainAudio->SetVolume(0);
    mainAudio->Play();
    DoFade(time, ease);
}

void AudioFade::FadeOnly(float time, engine::Ease ease) {
    if (mainAudio && mainAudio->clip) DoFade(time, ease);
}

void AudioFade::CrossFade(const engine::AudioClipPtr& clip, float mainFadeTime, float auxiliaryFadeTime,
                          engine::Ease mainFadeEase, engine::Ease auxiliaryFadeEase) {
    if (!mainAudio || !auxiliaryAudio) return;
    isFading = true;
    ResetFadeSequence();
    auxiliaryAudio->SetVolume(mainAudio->Volume());
    // Only the references trade places: the old track plays on undisturbed on its own source, now
    // the auxiliary one, and the new clip takes the other. With the default volumes the new track
    // rises from 0 to 1 as the old one falls to 0.
    std::swap(mainAudio, auxiliaryAudio);
    mainAudio->SetVolume(0);
    mainAudio->clip = clip;
    mainAudio->loop = loop;
    mainAudio->Play();
    crossFadeSeq->Append(engine::tween::FadeVolume(mainAudio.Get(), soundVolume, mainFadeTime));
    crossFadeSeq->SetEase(mainFadeEase);
    crossFadeSeq->Join(
        engine::tween::FadeVolume(auxiliaryAudio.Get(), auxiliaryAudioVolume, auxiliaryFadeTime));
    // The later easing wins: the whole cross-fade runs with auxiliaryFadeEase.
    crossFadeSeq->SetEase(auxiliaryFadeEase);
    const engine::Ref<AudioFade> self(this);
    crossFadeSeq->OnComplete([self] {
        if (self) self->isFading = false;
    });
}

// Leaves isFading alone, so each caller sets it to match what it does next.
void AudioFade::ResetFadeSequence() {
    if (fadeSeq) fadeSeq->Kill(false);
    if (crossFadeSeq) crossFadeSeq->Kill(false);
    fadeSeq = engine::tween::NewSequence(this);
    crossFadeSeq = engine::tween::NewSequence(this);
}

// The fade is cancelled first, or its tween would overwrite the resting volume set at the end.
void AudioFade::Stop() {
    if (isFading) {
        ResetFadeSequence();
        isFading = false;
    }
    if (!mainAudio) return;
    mainAudio->Stop();
    mainAudio->SetVolume(soundVolume);
}

void AudioFade::StopAuxiliaryAudio() {
    if (!auxiliaryAudio) return;
    auxiliaryAudio->Stop();
    auxiliaryAudio->SetVolume(0);
}

void AudioFade::Pause() {
    if (mainAudio) mainAudio->Pause();
}

void AudioFade::Resume() {
    if (mainAudio) mainAudio->UnPause();
}
