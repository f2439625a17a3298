#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioMix.h"
#include "engine/Platform.h"

// The browser's audio device on the Web Audio API: each clip becomes one AudioBuffer the first
// time it plays, or before in idle time when handed over (Prepare); a voice or a one-shot is a buffer source through its own gain node, a looping
// voice a looping source (no seam). The context is made when first needed and held suspended
// until the page's first touch, click or key calls Unlock (in every browser, also one that would let it
// run at once). SetHidden silences it while the page is hidden. While it is not running, one-shots and unlooped clips are dropped,
// not saved up for later; looped ones (the music) begin when it runs. The volume rules are the
// desktop device's: a voice at its volume times the listener's, unless it ignores it.
namespace engine::web {

class WebAudio : public IAudioDevice {
  public:
    // The context is made by the first clip or gesture, not before the first frame; a browser
    // without Web Audio gives a device that plays nothing.
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    bool IsAvailable() const { return available; }
    // Starts the context: to be called in every touch, click and key handler of the page, the only
    // places a browser lets it start.
    void Unlock();
    // The page's visibility: silent while hidden, sounding again once shown (if unlocked by then).
    void SetHidden(bool hidden);
    // The context's state: "running", "suspended", "closed", or "none" without Web Audio.
    static std::string ContextState();
    // Clips handed to the browser so far (one buffer each).
    size_t CachedClips() const { return clips.size(); }
    // A clip handed to the browser ahead of its first play, one clip at a time while the page is
    // idle once the context is made (which this never does): the first play then only starts it.
    // Clips longer than PREPARE_SECONDS wait for their play (a long tune's copy is large).
    void Prepare(const std::shared_ptr<const AudioClip>& clip);
    static constexpr float PREPARE_SECONDS = 3.0f;
    // The idle turn: hands over the next clip waiting.
    void PrepareNext();

    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    void PlayOneShotOnVoice(int voice, const AudioClip& clip, float volume) override;
    void SetMasterVolume(float volume) override;
    void SetIgnoreListenerVolume(int voice, bool ignore) override;

    // Overlapping one-shots; past this the oldest gives way, as on the desktop.
    static constexpr size_t ONE_SHOT_LIMIT = 24;

  private:
    using Voice = VoiceState;
    struct OneShot {
        int player;
        int owner;  // the voice it belongs to, -1 for none
        float level;
    };

    int BufferFor(const AudioClip& clip);
    void PrepareWhenIdle();
    void StartOneShot(const AudioClip& clip, float volume, int owner, bool paused);
    // Forgets one-shots that have finished.
    void PruneOneShots();
    // A one-shot's player done with: stopped, its gain node kept for the next one-shot.
    void Retire(int player);

    bool available = false;
    float masterVolume = 1.0f;
    static constexpr int FIRST_ONE_SHOT = 1 << 24;  // players above every voice id
    int nextOneShot = FIRST_ONE_SHOT;
    std::map<int, Voice> voices;
    std::deque<OneShot> oneShots;  // oldest first
    // Players of finished one-shots, their gain nodes still connected: a one-shot then starts with
    // a buffer source alone.
    std::vector<int> sparePlayers;
    std::map<ClipKey, int> clips;
    std::vector<std::weak_ptr<const AudioClip>> toPrepare;  // the last given first
    bool prepareScheduled = false;
};

}  // namespace engine::web
