/*
 * Plays the game's one-shot sounds directly on their sources and its music through the AudioFade
 * on the same node. Awake registers the first controller in ins and keeps its node across scene
 * loads, and OnDestroy frees the slot. Requests by path become clips in LoadClip and pass to the
 * overload that takes a clip. A music clip may still be in synthesis, so such a request finishes
 * at the end of this or a later frame; without threads, waitingMusic tells the waiting task
 * whether its tune is still wanted.
 */
#include "audio/AudioController.h"

#include "audio/AudioFade.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/Node.h"
#include "storage/GameOptions.h"

namespace {
engine::Ref<AudioController> ins;

// One catalogue of clips by name serves both folders: "Sounds/Music/campaign" is "campaign".
std::string ClipName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

engine::AudioSource* AddSource(engine::Node& root, const char* name, bool loop) {
    auto* source = root.AddChild(name)->AddComponent<engine::AudioSource>();
    source->loop = loop;
    return source;
}
}  // namespace

AudioController* AudioController::Ins() {
    return ins.Get();
}

// Without an engine this makes nothing, so a caller has to test Ins() again afterwards. The node
// is fully built before the engine adopts it, so Awake finds the AudioFade in place.
void AudioController::CreatePersistent() {
    if (ins || !engine::Engine::Exists()) return;
    auto root = std::make_unique<engine::Node>("AudioController");
    BuildTemplate(*root);
    engine::Engine::Get().AdoptNode(std::move(root), nullptr);
}

// The controller's backgroundMusic is not set here; Awake looks it up on the same node. The two
// music sources loop, the two one-shot sources do not.
void AudioController::BuildTemplate(engine::Node& root) {
    auto* controller = root.AddComponent<AudioController>();
    auto* music = root.AddComponent<AudioFade>();
    music->mainAudio = AddSource(root, "MainMusic", true);
    music->auxiliaryAudio = AddSource(root, "AuxiliaryMusic", true);
    controller->soundEffect = AddSource(root, "SoundEffect", false);
    controller->uiSound = AddSource(root, "UISound", false);
    if (engine::Engine::Exists()) {
        // Only if made by now: the home screen does not wait for its tune.
        if (auto campaign = engine::Engine::Get().resources().FindReadyClip("campaign"))
            controller->cacheClips.push_back(campaign);
    }
}

// Drops the reference only; the controller's node is not destroyed here.
void AudioController::ResetStatics() {
    ins.Reset();
}

// Only the part after the last slash selects the clip, so "Sounds/Effect/Click" and plain "Click"
// give the same one.
engine::AudioClipPtr AudioController::LoadClip(const std::string& path) {
    if (!engine::Engine::Exists()) return nullptr;
    return engine::Engine::Get().resources().GetClip(ClipName(path));
}

// A duplicate leaves before the base Awake and DontDestroyOnLoad, so it never registers itself or
// outlives its scene.
void AudioController::Awake() {
    if (ins && ins != this) {
        engine::Engine::Get().Destroy(node);
        return;
    }
    ins = this;
    SceneSingleton<AudioController>::Awake();
    if (!backgroundMusic) backgroundMusic = GetComponent<AudioFade>();
    engine::Engine::Get().DontDestroyOnLoad(node);
}

// A duplicate is destroyed too, and without this test its end would unregister the controller that
// stays.
void AudioController::OnDestroy() {
    if (ins == this) ins.Reset();
}

// On a miss clip is left untouched, so the caller must go by the return value. Null entries are
// skipped.
bool AudioController::TryGetCacheClip(const std::string& name, engine::AudioClipPtr& clip) const {
    for (const auto& cached : cacheClips) {
        if (cached && cached->name == name) {
            clip = cached;
            return true;
        }
    }
    return false;
}

bool AudioController::CheckBackgroundMusicIsExist(const std::string& name) const {
    return LoadClip(MUSIC_PATH + name) != nullptr;
}

void AudioController::PlaySound(const std::string& path) {
    PlaySound(LoadClip(path));
}

void AudioController::PlaySound(const engine::AudioClipPtr& clip) {
    if (clip && uiSound && GameOptions::Instance().IsBtnSoundOn()) uiSound->PlayOneShot(clip);
}

void AudioController::PlaySoundEffect(const std::string& path) {
    PlaySoundEffect(LoadClip(path));
}

void AudioController::PlaySoundEffect(const engine::AudioClipPtr& clip) {
    if (clip && soundEffect) soundEffect->PlayOneShot(clip);
}

void AudioController::StopSoundEffect() {
    if (soundEffect) soundEffect->Stop();
}

void AudioController::PauseSoundEffect() {
    if (soundEffect) soundEffect->Pause();
}

void AudioController::ResumeSoundEffect() {
    if (soundEffect) soundEffect->UnPause();
}

// Sets the master volume to exactly 0 or 1; an earlier volume is not remembered or restored.
void AudioController::MuteSound(bool muted) {
    if (!engine::Engine::Exists()) return;
    if (engine::IAudioDevice* device = engine::Engine::Get().platform().audio)
        device->SetMasterVolume(muted ? 0 : 1);
}

// The mute state is set at once, even when the tune itself has to wait. The clip is then played
// directly if it is ready, at the end of this frame with threads, or through WaitForMusic without
// them.
void AudioController::PlayBackgroundMusic(const std::string& path, float soundVale, bool isFadeIn) {
    MuteBackgroundMusic(!GameOptions::Instance().IsBgMusicOn());
    if (StillBeingMade(path)) {
        if constexpr (!engine::THREADS) {
            // One thread: waiting would hold the first frames back by the whole synthesis, which
            // the engine makes after a frame's drawing instead; the tune starts at the end of the
            // frame it is made in.
            waitingMusic = path;
            WaitForMusic(path, soundVale, isFadeIn);
            return;
        }
        // The frame is drawn first; the tune starts once it is, waiting for the synthesis then.
        engine::Engine::Get().scheduler().RunAtEndOfFrame(this, [this, path, soundVale, isFadeIn] {
            PlayBackgroundMusic(LoadClip(path), soundVale, isFadeIn);
        });
        return;
    }
    // Cancels a tune still waiting: if "campaign" was waiting, its task now finds an empty
    // waitingMusic, sees the difference and returns.
    waitingMusic.clear();
    PlayBackgroundMusic(LoadClip(path), soundVale, isFadeIn);
}

// The caller sets waitingMusic first, since the task compares it with its own copy of path. Each
// task adds at most one successor, so a request polls once per frame until its clip is made or it
// is replaced.
void AudioController::WaitForMusic(const std::string& path, float soundVale, bool isFadeIn) {
    // Asked again at each frame's end (a task added at the end of a frame runs at the next one's).
    engine::Engine::Get().scheduler().RunAtEndOfFrame(this, [this, path, soundVale, isFadeIn] {
        if (waitingMusic != path) return;  // another tune was asked for meanwhile
        if (StillBeingMade(path)) {
            WaitForMusic(path, soundVale, isFadeIn);
            return;
        }
        // Cleared before playing so that two requests for the same path start the tune once: the
        // second task no longer finds its path here.
        waitingMusic.clear();
        PlayBackgroundMusic(LoadClip(path), soundVale, isFadeIn);
    });
}

// An unknown name counts as being made only while synthesis is running. Once that ends the answer
// is false, so a wait for it ends too, and LoadClip decides the outcome.
bool AudioController::StillBeingMade(const std::string& path) {
    if (!engine::Engine::Exists()) return false;
    const engine::Resources& resources = engine::Engine::Get().resources();
    return resources.StillMaking() && !resources.FindReadyClip(ClipName(path));
}

// The switch is read again because a delayed request may arrive here after the player has changed
// it. With music off the clip still starts, muted, so unmuting later lets it be heard.
void AudioController::PlayBackgroundMusic(const engine::AudioClipPtr& clip, float soundValue, bool isFadeIn) {
    const bool musicOn = GameOptions::Instance().IsBgMusicOn();
    engine::log::Info(std::string("mute=") + (musicOn ? "True" : "False"));
    MuteBackgroundMusic(!musicOn);
    // A name without a resource plays nothing and leaves the music as it is.
    if (!clip || !backgroundMusic) return;
    // Set before the call below, since both ways of starting read soundVolume as their target.
    backgroundMusic->soundVolume = soundValue;
    if (isFadeIn)
        backgroundMusic->FadeByClip(clip, AudioFade::defaultFadeTime, engine::Ease::Linear);
    else
        backgroundMusic->PlayWithoutFade(clip);
}

// The direction comes from the current volume, not the name: from 1 a volume of 0.3 fades down,
// from 0 it fades up. The value stays in soundVolume, so Stop also rests there until it is next
// changed.
void AudioController::BackgroundMusicFadeDown(float volume) {
    if (!backgroundMusic) return;
    backgroundMusic->soundVolume = volume;
    backgroundMusic->FadeOnly(AudioFade::defaultFadeTime, engine::Ease::Linear);
}

void AudioController::BackgroundMusicFadeUp(float volume) {
    BackgroundMusicFadeDown(volume);
}

void AudioController::StopBackgroundMusic() {
    if (backgroundMusic) backgroundMusic->Stop();
}

void AudioController::PauseBackgroundMusic() {
    if (backgroundMusic) backgroundMusic->Pause();
}

void AudioController::ResumeBackgroundMusic() {
    if (backgroundMusic && GameOptions::Instance().IsBgMusicOn()) backgroundMusic->Resume();
}

void AudioController::MuteBackgroundMusic(bool muted) {
    if (backgroundMusic && backgroundMusic->IsMute() != muted) backgroundMusic->SetIsMute(muted);
}

// After a cross-fade mainAudio is the incoming track's source, so the outgoing one is not
// reported.
engine::AudioClipPtr AudioController::PlayingMusic() const {
    if (!backgroundMusic || !backgroundMusic->mainAudio) return nullptr;
    const engine::AudioSource& main = *backgroundMusic->mainAudio;
    return main.IsPlaying() ? main.clip : nullptr;
}

bool AudioController::IsMusicMuted() const {
    return backgroundMusic && backgroundMusic->IsMute();
}
