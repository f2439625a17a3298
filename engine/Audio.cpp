#include "engine/Audio.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {
IAudioDevice* Device() { return Engine::Exists() ? Engine::Get().platform().audio : nullptr; }
}  // namespace

void AudioSource::Awake() {
    if (IAudioDevice* d = Device()) voice = d->CreateVoice();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (IAudioDevice* d = Device(); d && voice >= 0) d->DestroyVoice(voice);
    voice = -1;
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetVolume(voice, EffectiveVolume());
}

void AudioSource::SetMute(bool m) {
    mute = m;
    if (IAudioDevice* d = Device(); d && voice >= 0) d->SetVolume(voice, EffectiveVolume());
}

void AudioSource::Play() {
    paused = false;
    IAudioDevice* d = Device();
    if (!d || voice < 0 || !clip) return;
    d->Play(voice, *clip, loop, EffectiveVolume());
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
    d->PlayOneShot(*oneShot, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

}  // namespace engine
