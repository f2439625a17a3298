/*
 * Keeps two switch values in the settings store and mirrors them in a pair of icons. The caller
 * holds the current values: InitSetting fills them, and a toggle flips and stores them. A toggle
 * leaves the icons alone, so UpdateSprite has to be called after it with the new values.
 */
#include "ui/SwitchSettings.h"

#include "audio/AudioController.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace {

// Storing the 0 makes the key exist from the first read on.
int ReadCreating(const char* key) {
    engine::SettingsStore& store = engine::Engine::Get().settings();
    if (!store.HasKey(key)) store.SetInt(key, 0);
    return store.GetInt(key);
}

// A null image is skipped, so a caller may pass just one of the two icons.
void ShowIcon(engine::Image* image, const std::string& spriteName) {
    if (!image) return;
    image->sprite = SpritesVars::Instance()->Get(spriteName);
}

}  // namespace

void SwitchSettings::InitSetting(int& musicState, int& soundState) {
    musicState = ReadCreating(GameDefine::MUSIC_STATE);
    soundState = ReadCreating(GameDefine::SOUND_STATE);
}

void SwitchSettings::UpdateSprite(engine::Image* musicImage, engine::Image* soundImage, int musicState,
                                  int soundState) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    ShowIcon(musicImage, musicState != 0 ? sprites.offMusicSprite : sprites.onMusicSprite);
    ShowIcon(soundImage, soundState != 0 ? sprites.offSoundSprite : sprites.onSoundSprite);
    // Until the icons are painted, an "off" switch reads as a dimmed one.
    if (musicImage && !musicImage->sprite) musicImage->color.a = musicState != 0 ? 0.35f : 1.0f;
    if (soundImage && !soundImage->sprite) soundImage->color.a = soundState != 0 ? 0.35f : 1.0f;
}

void SwitchSettings::ToggleMusic(int& musicState) {
    // Any value but 0 counts as off: a stored 5 becomes 0 here and unmutes the music.
    const bool mute = musicState == 0;
    musicState = mute ? 1 : 0;
    if (AudioController* audio = AudioController::Ins()) audio->MuteBackgroundMusic(mute);
    engine::Engine::Get().settings().SetInt(GameDefine::MUSIC_STATE, musicState);
}

void SwitchSettings::ToggleSound(int& soundState) {
    soundState = soundState == 0 ? 1 : 0;
    engine::Engine::Get().settings().SetInt(GameDefine::SOUND_STATE, soundState);
}
