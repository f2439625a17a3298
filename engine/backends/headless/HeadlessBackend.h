#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioMix.h"
#include "engine/Platform.h"

// The headless backend: no window, no sound card, no network. It records what the game asked of
// it, so tests and the automation driver can see sounds played, URLs opened and toasts shown.
namespace engine::headless {

// Draws nothing; counts frames.
class NullRenderer : public IRenderer {
public:
    void Render(const std::vector<DrawQuad>& quads, Color) override {
        ++frames;
        lastQuadCount = quads.size();
    }
    bool SaveScreenshot(const std::string&) override { return false; }
    long FramesDrawn() const override { return frames; }
    size_t lastQuadCount = 0;

private:
    long frames = 0;
};

// Plays nothing, keeps time in frames: a looping voice plays until stopped, a one-shot is logged.
class RecordingAudio : public IAudioDevice {
public:
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    void SetMasterVolume(float volume) override { masterVolume = volume; }
    void SetIgnoreListenerVolume(int voice, bool ignore) override;

    // Names of clips started (voices and one-shots) since the last call, in order.
    std::vector<std::string> TakePlayed();
    // Every clip name started since creation.
    const std::vector<std::string>& History() const { return history; }
    struct Voice : VoiceState {
        std::string clip;
        bool playing = false;
        bool loop = false;
    };
    const std::map<int, Voice>& Voices() const { return voices; }
    float masterVolume = 1.0f;

private:
    std::map<int, Voice> voices;
    std::vector<std::string> played;
    std::vector<std::string> history;
    int nextVoice = 1;
};

// Answers from a table of canned responses (URL to response); anything else fails like a network
// that is down. Answers are delivered on the next Poll, never inside Get.
class CannedHttp : public IHttp {
public:
    void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
             std::function<void(const HttpResponse&)> done) override;
    void Poll() override;
    std::map<std::string, HttpResponse> responses;
    std::vector<std::string> requested;

private:
    struct Pending {
        HttpResponse response;
        std::function<void(const HttpResponse&)> done;
    };
    std::vector<Pending> pending;
};

class RecordingHost : public IHost {
public:
    bool OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override { clipboard = text; }
    void ShowToast(const std::string& text) override { toasts.push_back(text); }
    void Share(const std::string& text, const std::string& copiedToast) override {
        if (hasShareSheet)
            shared.push_back(text);
        else
            IHost::Share(text, copiedToast);
    }
    bool IsAppInstalled(const std::string& appId) override;

    // Schemes this host can open; an empty list opens every URL.
    std::vector<std::string> openableSchemes{"http", "https", "mailto"};
    std::vector<std::string> installedApps;
    std::vector<std::string> openedUrls;
    std::vector<std::string> toasts;
    std::string clipboard;
    bool hasShareSheet = false;  // as a phone's browser with the Web Share API
    std::vector<std::string> shared;
};

}  // namespace engine::headless
