#pragma once

#include <string>
#include <vector>

#include "Core/SceneSingleton.h"
#include "engine/Audio.h"
#include "engine/Object.h"

namespace engine {
class Node;
}
class AudioFade;

// The audio service, one for the whole run: the music through its AudioFade, game sound effects
// and interface sounds as one-shots on two sources, and the music clips it holds in memory.
// Reached through SoundHelper by the game, and by the settings and pause dialogs for the music
// switch. The first controller of the run stays; a scene's later copy destroys itself.
class AudioController : public Core::SceneSingleton<AudioController> {
  public:
    static constexpr const char* MUSIC_PATH = "Sounds/Music/";
    static constexpr const char* EFFECT_PATH = "Sounds/Effect/";

    engine::Ref<AudioFade> backgroundMusic;
    engine::Ref<engine::AudioSource> soundEffect;
    engine::Ref<engine::AudioSource> uiSound;
    std::vector<engine::AudioClipPtr> cacheClips;

    // The first controller created in the run, while it lives.
    static AudioController* Ins();
    // Makes the persistent controller unless one lives (SoundHelper calls it when no scene did).
    static void CreatePersistent();
    // The template "AudioController": the controller, its music player and its four sources.
    static void BuildTemplate(engine::Node& root);
    static void ResetStatics();
    // A clip by resource path ("Sounds/Music/campaign"); nullptr when there is none.
    static engine::AudioClipPtr LoadClip(const std::string& path);
    // Whether the clip at path is among those still being synthesised (looking never waits).
    static bool StillBeingMade(const std::string& path);

    void Awake() override;
    void OnDestroy() override;

    bool TryGetCacheClip(const std::string& name, engine::AudioClipPtr& clip) const;
    bool CheckBackgroundMusicIsExist(const std::string& name) const;
    // Interface sounds: only while the sound switch is on.
    void PlaySound(const std::string& path);
    void PlaySound(const engine::AudioClipPtr& clip);
    // Game sound effects; the switch is SoundHelper's to test.
    void PlaySoundEffect(const std::string& path);
    void PlaySoundEffect(const engine::AudioClipPtr& clip);
    void StopSoundEffect();
    void PauseSoundEffect();
    void ResumeSoundEffect();
    // Silences the one-shot sources through the listener volume; the music ignores it.
    void MuteSound(bool muted);
    void PlayBackgroundMusic(const std::string& path, float soundVale, bool isFadeIn);
    void PlayBackgroundMusic(const engine::AudioClipPtr& clip, float soundValue, bool isFadeIn);
    void BackgroundMusicFadeDown(float volume);
    void BackgroundMusicFadeUp(float volume);
    void StopBackgroundMusic();
    void PauseBackgroundMusic();
    // Only while the music switch is on.
    void ResumeBackgroundMusic();
    void MuteBackgroundMusic(bool muted);

    // The clip the music source is playing (muted or not), or nullptr.
    engine::AudioClipPtr PlayingMusic() const;
    bool IsMusicMuted() const;

  private:
    // Without threads: plays the tune once it has been made, unless another was asked for.
    void WaitForMusic(const std::string& path, float soundVale, bool isFadeIn);
    std::string waitingMusic;
};
