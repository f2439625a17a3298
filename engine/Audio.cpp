/*
 * Drives one device voice per audio source: the component's flags and volume are kept here and
 * forwarded to the platform's audio device when both device and voice exist. Awake obtains the
 * voice, so it must run before OnEnable for playOnAwake to be heard. Without an engine or device,
 * setters still store their values, and Play hands over the current volume later.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {
IAudioDevice* Device() { return Engine::Exists() ? Engine::Get().platform().audio : nullptr; }
}  // namespace

void AudioSource::Awake() {
    IAudioDevice* d = Device();
    if (!d) return;
    voice = d->CreateVoice();
    // A flag set before the voice existed reached no device, so it is applied now.
    if (voice >= 0 && ignoreListenerVolume) d->SetIgnoreListenerVolume(voice, true);
}

void AudioSource::SetIgnoreListenerVolume(bool ignore) {
    ignoreListenerVolume = ignore;
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetIgnoreListenerVolume(voice, ignore);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (IAudioDevice* d = Device(); d && voice >= 0) d->DestroyVoice(voice);
    // Later calls then skip the destroyed voice.
    voice = -1;
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetVolume(voice, EffectiveVolume());
}

void AudioSource::SetMute(bool m) {
    mute = m;
    // The stored volume is untouched: at 0.4, muting sends 0 and unmuting sends 0.4 again.
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetVolume(voice, EffectiveVolume());
}

void AudioSource::Play() {
    paused = false;
    IAudioDevice* d = Device();
    if (!d || voice < 0 || !clip) return;
    d->PlayShared(voice, clip, loop, EffectiveVolume());
}

void AudioSource::Stop() {
    paused = false;
    if (IAudioDevice* d = Device(); d && voice >= 0) d->Stop(voice);
}

void AudioSource::Pause() {
    paused = true;
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetPaused(voice, true);
}

void AudioSource::UnPause() {
    paused = false;
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetPaused(voice, false);
}

bool AudioSource::IsPlaying() const {
    IAudioDevice* d = Device();
    return d && voice >= 0 && !paused && d->IsPlaying(voice);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    IAudioDevice* d = Device();
    if (!d || !oneShot || mute) return;
    // Volume 0.5 at scale 3 gives 1.5, clamped to 1.
    const float level = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    // Without a voice the clip plays on the device itself, where this source's Stop and Pause do
    // not reach it.
    if (voice >= 0) d->PlayOneShotOnVoice(voice, *oneShot, level);
    else d->PlayOneShot(*oneShot, level);
}

}  // namespace engine
