/*
 * Checks the sound switches before asking for the controller, so a silenced sound does not create
 * one. Music is passed on even when switched off, because the controller starts it muted.
 */
#include "audio/SoundHelper.h"

#include "audio/AudioController.h"
#include "engine/Engine.h"
#include "storage/GameOptions.h"
#include "storage/SettingsKeys.h"

namespace {
// Asks for the instance twice because creation does nothing without an engine; callers must
// therefore test for null.
AudioController* Controller() {
    if (!AudioController::Ins()) AudioController::CreatePersistent();
    return AudioController::Ins();
}
}  // namespace

void SoundHelper::PlaySound(const std::string& name) {
    if (!GameOptions::Instance().IsBtnSoundOn()) return;
    if (AudioController* audio = Controller()) audio->PlaySound(AudioController::EFFECT_PATH + name);
}

void SoundHelper::PlaySoundEffect(const std::string& name) {
    if (!engine::Engine::Exists() ||
        engine::Engine::Get().settings().GetInt(SettingsKeys::SHOUND_STATE, 0) != 0)
        return;
    if (AudioController* audio = Controller()) audio->PlaySoundEffect(AudioController::EFFECT_PATH + name);
}

// A cached clip skips the path overload and its check for unfinished synthesis, so it starts at
// once.
void SoundHelper::PlayBackgroundMusic(const std::string& name, bool isFade) {
    AudioController* audio = Controller();
    if (!audio) return;
    engine::AudioClipPtr clip;
    if (audio->TryGetCacheClip(name, clip))
        audio->PlayBackgroundMusic(clip, 1, isFade);
    else
        audio->PlayBackgroundMusic(AudioController::MUSIC_PATH + name, 1, isFade);
}
