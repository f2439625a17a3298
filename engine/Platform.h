#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Bitmap.h"
#include "engine/Math.h"

// The interfaces that a backend fills: drawing, audio playback, HTTP and the host's services.
// The engine and the game talk only to these; a backend is chosen once, by the app.
namespace engine {

// One textured quad in canvas coordinates: corners in order bottom-left, bottom-right, top-right,
// top-left; uv in bitmap space (0..1, v down). A null bitmap is a flat colour.
struct DrawQuad {
    const Bitmap* bitmap = nullptr;
    Vec2 corners[4];
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
    Color color;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    // Draws one frame of quads, back to front, over the clear colour.
    virtual void Render(const std::vector<DrawQuad>& quads, Color clear) = 0;
    // Writes the last rendered frame as a PNG; false when this renderer cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // Frames actually drawn (a backend may skip identical frames).
    virtual long FramesDrawn() const = 0;
};

struct AudioClip;

// Voices are small integers handed out by the device; one voice plays one clip at a time.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    virtual void Play(int voice, const AudioClip& clip, bool loop, float volume) = 0;
    // The same for a clip the device may keep a share of: it can then play a long clip from the
    // clip's own samples instead of a converted copy. Devices without that notion play it as above.
    virtual void PlayShared(int voice, const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
        if (clip) Play(voice, *clip, loop, volume);
    }
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // Fire and forget: the clip plays once on a free channel.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    // A one-shot that belongs to a voice: stopping or pausing the voice stops or pauses it too.
    // Devices without that notion play it as a free one-shot.
    virtual void PlayOneShotOnVoice(int voice, const AudioClip& clip, float volume) {
        (void)voice;
        PlayOneShot(clip, volume);
    }
    // The listener's volume, over everything except voices that ignore it.
    virtual void SetMasterVolume(float volume) = 0;
    // Music voices ignore the listener's volume, so muting sounds leaves the music audible.
    virtual void SetIgnoreListenerVolume(int voice, bool ignore) {
        (void)voice;
        (void)ignore;
    }
};

struct HttpResponse {
    int status = 0;     // HTTP status; 0 when the request failed (time-out, no connection, too large)
    std::string body;   // at most the requested cap
    std::string error;  // why it failed, for the log
    bool Ok() const { return status >= 200 && status < 300; }
};

class IHttp {
public:
    virtual ~IHttp() = default;
    // Starts a GET; `done` runs later on the frame thread (from Poll), never inside this call.
    virtual void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
                     std::function<void(const HttpResponse&)> done) = 0;
    // Delivers finished requests; called by the engine once a frame.
    virtual void Poll() = 0;
};

class IHost {
public:
    virtual ~IHost() = default;
    // Opens a URL in the system's handler; false when nothing can open that scheme.
    virtual bool OpenURL(const std::string& url) = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    // A short message shown over the game for a moment.
    virtual void ShowToast(const std::string& text) = 0;
    // Offers `text` (a link, say) to the system's share sheet; a host without one copies it and
    // says so with `copiedToast`.
    virtual void Share(const std::string& text, const std::string& copiedToast) {
        SetClipboard(text);
        ShowToast(copiedToast);
    }
    // Whether an application with this identifier is installed (false where unknown).
    virtual bool IsAppInstalled(const std::string& appId) = 0;
};

}  // namespace engine
