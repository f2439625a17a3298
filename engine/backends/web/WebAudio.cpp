#include "engine/backends/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Log.h"

// The page's side: Module.timberfitAudio holds the context, the buffers (by index) and the
// players (voices and one-shots by id), each a gain node to the speakers and at most one source.
// A paused player keeps where it was; a source cannot pause, so it is stopped and started again
// there. Tests read Module.timberfitAudio.state() and .audible().

// clang-format off
EM_JS(int, timberfit_audio_init, (), {
    if (Module.timberfitAudio) return Module.timberfitAudio.Context ? 1 : 0;
    var A = Module.timberfitAudio = { ctx: null, buffers: [], players: {}, unlocked: false, hidden: false };
    A.state = function() { return A.open() ? A.ctx.state : 'none'; };
    // For the page's tests: how many sources can be heard now (a running context, a gain above 0).
    A.audible = function() {
        if (!A.ctx || A.ctx.state !== 'running') return 0;
        var count = 0;
        for (var id in A.players) {
            var p = A.players[id];
            if (p.source && p.gain.gain.value > 0) ++count;
        }
        return count;
    };
    A.Context = window.AudioContext || window.webkitAudioContext;
    // The context is made when first needed (the first clip, the first gesture), not before the
    // first frame: making one can take a browser a tenth of a second.
    A.open = function() {
        if (A.ctx || !A.Context) return A.ctx;
        try {
            A.ctx = new A.Context();
        } catch (e) {
            A.Context = null;
            return null;
        }
        // Silent until the first gesture in every browser, also one that would let it start at
        // once (headless Chromium starts a new context by itself a moment later), and while hidden.
        if (A.ctx.state === 'running' && (!A.unlocked || A.hidden)) A.ctx.suspend().catch(function() {});
        A.ctx.onstatechange = function() {
            if (A.ctx.state === 'running' && (!A.unlocked || A.hidden)) A.ctx.suspend().catch(function() {});
        };
        return A.ctx;
    };
    if (!A.Context) return 0;
    A.startSource = function(p) {
        var s = A.ctx.createBufferSource();
        s.buffer = p.buffer;
        s.loop = p.loop;
        s.connect(p.gain);
        s.onended = function() {
            if (p.source !== s) return;
            p.source = null;
            if (!p.loop) p.ended = true;
        };
        p.started = A.ctx.currentTime - p.offset;
        s.start(0, p.offset);
        p.source = s;
    };
    A.stopSource = function(p) {
        var s = p.source;
        if (!s) return;
        p.source = null;
        s.onended = null;
        try { s.stop(); } catch (e) {}
        s.disconnect();
    };
    return 1;
});

// Inside a touch, click or key handler: the only place a browser lets the context start.
EM_JS(void, timberfit_audio_unlock, (), {
    var A = Module.timberfitAudio;
    if (!A) return;
    A.unlocked = true;
    if (!A.open()) return;
    if (!A.hidden && A.ctx.state !== 'running' && A.ctx.state !== 'closed') A.ctx.resume().catch(function() {});
});

EM_JS(void, timberfit_audio_hidden, (int hidden), {
    var A = Module.timberfitAudio;
    if (!A) return;
    A.hidden = !!hidden;
    if (!A.ctx || A.ctx.state === 'closed') return;
    if (hidden) {
        if (A.ctx.state === 'running') A.ctx.suspend().catch(function() {});
    } else if (A.unlocked && A.ctx.state !== 'running') {
        A.ctx.resume().catch(function() {});
    }
});

// Whether the context has been made (by a gesture or a play): the idle hand-over never makes it.
EM_JS(int, timberfit_audio_made, (), {
    var A = Module.timberfitAudio;
    return A && A.ctx ? 1 : 0;
});

// The next clip handed over when the page is idle, between frames.
EM_JS(void, timberfit_audio_when_idle, (), {
    var next = function() { _timberfit_audio_prepare_next(); };
    if (window.requestIdleCallback) requestIdleCallback(next, { timeout: 1000 }); else setTimeout(next, 50);
});

EM_JS(int, timberfit_audio_state, (), {
    var A = Module.timberfitAudio;
    if (!A || !A.open()) return 0;
    return { suspended: 1, running: 2, closed: 3 }[A.ctx.state] || 1;
});

EM_JS(int, timberfit_audio_buffer, (const int16_t* samples, int frames, int channels, int rate), {
    var A = Module.timberfitAudio;
    if (!A || !A.open()) return -1;
    var buffer;
    try {
        buffer = A.ctx.createBuffer(channels, frames, rate);
    } catch (e) {
        return -1;
    }
    var base = samples >> 1;
    for (var c = 0; c < channels; ++c) {
        var data = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) data[i] = HEAP16[base + i * channels + c] / 32768;
    }
    A.buffers.push(buffer);
    return A.buffers.length - 1;
});

EM_JS(int, timberfit_audio_play, (int player, int buffer, int loop, double gain, int paused), {
    var A = Module.timberfitAudio;
    if (!A || !A.ctx || !A.buffers[buffer]) return 0;
    var p = A.players[player];
    if (!p) {
        p = A.players[player] = { gain: A.ctx.createGain(), source: null, buffer: null, loop: false,
                                  offset: 0, started: 0, paused: false, ended: true };
        p.gain.connect(A.ctx.destination);
    }
    A.stopSource(p);
    p.gain.gain.value = gain;
    p.ended = true;
    p.paused = !!paused;
    p.offset = 0;
    // A sound that cannot be heard now is not kept for later; the music waits for the page to run.
    if (!loop && A.ctx.state !== 'running') return 0;
    p.buffer = A.buffers[buffer];
    p.loop = !!loop;
    p.ended = false;
    if (!p.paused) A.startSource(p);
    return 1;
});

EM_JS(void, timberfit_audio_stop, (int player, int release), {
    var A = Module.timberfitAudio;
    var p = A && A.players[player];
    if (!p) return;
    A.stopSource(p);
    p.ended = true;
    p.paused = false;
    p.offset = 0;
    if (!release) return;
    p.gain.disconnect();
    delete A.players[player];
});

EM_JS(void, timberfit_audio_pause, (int player, int paused), {
    var A = Module.timberfitAudio;
    var p = A && A.players[player];
    if (!p || p.paused === !!paused) return;
    p.paused = !!paused;
    if (p.ended || !p.buffer) return;
    if (paused) {
        if (!p.source) return;
        var at = A.ctx.currentTime - p.started, length = p.buffer.duration;
        p.offset = p.loop ? at % length : at;
        if (p.offset >= length) p.ended = true;
        A.stopSource(p);
    } else {
        A.startSource(p);
    }
});

EM_JS(void, timberfit_audio_gain, (int player, double gain), {
    var A = Module.timberfitAudio;
    var p = A && A.players[player];
    if (p) p.gain.gain.value = gain;
});

EM_JS(int, timberfit_audio_playing, (int player), {
    var A = Module.timberfitAudio;
    var p = A && A.players[player];
    return p && !p.ended && !p.paused ? 1 : 0;
});

EM_JS(int, timberfit_audio_alive, (int player), {
    var A = Module.timberfitAudio;
    var p = A && A.players[player];
    return p && !p.ended ? 1 : 0;
});
// clang-format on

namespace engine::web {

namespace {

WebAudio* preparing = nullptr;  // the device the idle hand-over belongs to

}  // namespace

WebAudio::WebAudio() {
    available = timberfit_audio_init() != 0;
    if (!available) log::Warning("no Web Audio in this browser, playing silently");
    preparing = this;
}

WebAudio::~WebAudio() {
    if (preparing == this) preparing = nullptr;
    for (const auto& [id, v] : voices) timberfit_audio_stop(id, 1);
    for (const OneShot& s : oneShots) timberfit_audio_stop(s.player, 1);
    for (int player : sparePlayers) timberfit_audio_stop(player, 1);
}

void WebAudio::Unlock() {
    timberfit_audio_unlock();
    PrepareWhenIdle();
}

void WebAudio::Prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (!available || !clip || clip->Length() > PREPARE_SECONDS) return;
    toPrepare.push_back(clip);
    PrepareWhenIdle();
}

void WebAudio::PrepareWhenIdle() {
    if (prepareScheduled || toPrepare.empty() || !timberfit_audio_made()) return;
    prepareScheduled = true;
    timberfit_audio_when_idle();
}

void WebAudio::PrepareNext() {
    prepareScheduled = false;
    if (!timberfit_audio_made()) return;  // the first gesture starts it again
    while (!toPrepare.empty()) {
        const std::shared_ptr<const AudioClip> clip = toPrepare.back().lock();
        toPrepare.pop_back();
        if (clip && !clips.count(ClipKey::Of(*clip))) {
            BufferFor(*clip);
            break;  // one a turn: the page stays free for its frames
        }
    }
    PrepareWhenIdle();
}

void WebAudio::SetHidden(bool hidden) {
    timberfit_audio_hidden(hidden ? 1 : 0);
}

std::string WebAudio::ContextState() {
    switch (timberfit_audio_state()) {
        case 1:
            return "suspended";
        case 2:
            return "running";
        case 3:
            return "closed";
        default:
            return "none";
    }
}

int WebAudio::CreateVoice() {
    if (!available) return -1;
    // The lowest free id, so ids stay below the one-shots' however many sources come and go.
    int id = 1;
    while (voices.count(id)) ++id;
    if (id >= FIRST_ONE_SHOT) return -1;
    voices[id] = Voice{};
    return id;
}

void WebAudio::DestroyVoice(int voice) {
    if (!voices.count(voice)) return;
    Stop(voice);
    timberfit_audio_stop(voice, 1);
    voices.erase(voice);
}

int WebAudio::BufferFor(const AudioClip& clip) {
    // What the browser's buffers accept; anything else stays silent.
    if (clip.channels < 1 || clip.channels > 8 || clip.sampleRate < 3000 || clip.sampleRate > 384000)
        return -1;
    const size_t frames = clip.samples.size() / size_t(clip.channels);
    if (frames == 0 || frames > (size_t(1) << 27)) return -1;
    const ClipKey key = ClipKey::Of(clip);
    if (auto it = clips.find(key); it != clips.end()) return it->second;
    const int buffer =
        timberfit_audio_buffer(clip.samples.data(), int(frames), clip.channels, clip.sampleRate);
    if (buffer < 0) {
        log::Warning("cannot hand clip " + clip.name + " to Web Audio");
        return -1;
    }
    clips[key] = buffer;
    return buffer;
}

void WebAudio::Play(int voice, const AudioClip& clip, bool loop, float volume) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    Voice& v = it->second;
    v.volume = volume;
    v.paused = false;
    const int buffer = BufferFor(clip);
    if (buffer < 0) {
        timberfit_audio_stop(voice, 0);
        return;
    }
    timberfit_audio_play(voice, buffer, loop ? 1 : 0, v.Gain(masterVolume), 0);
}

void WebAudio::Stop(int voice) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    it->second.paused = false;
    timberfit_audio_stop(voice, 0);
    for (auto s = oneShots.begin(); s != oneShots.end();) {
        if (s->owner == voice) {
            Retire(s->player);
            s = oneShots.erase(s);
        } else {
            ++s;
        }
    }
}

void WebAudio::SetPaused(int voice, bool paused) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    it->second.paused = paused;
    timberfit_audio_pause(voice, paused ? 1 : 0);
    for (const OneShot& s : oneShots) {
        if (s.owner == voice) timberfit_audio_pause(s.player, paused ? 1 : 0);
    }
}

void WebAudio::SetVolume(int voice, float volume) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    it->second.volume = volume;
    timberfit_audio_gain(voice, it->second.Gain(masterVolume));
}

bool WebAudio::IsPlaying(int voice) const {
    auto it = voices.find(voice);
    return it != voices.end() && !it->second.paused && timberfit_audio_playing(voice) != 0;
}

void WebAudio::PlayOneShot(const AudioClip& clip, float volume) {
    StartOneShot(clip, volume, -1, false);
}

void WebAudio::PlayOneShotOnVoice(int voice, const AudioClip& clip, float volume) {
    auto it = voices.find(voice);
    if (it == voices.end()) return PlayOneShot(clip, volume);
    StartOneShot(clip, volume, voice, it->second.paused);
}

void WebAudio::StartOneShot(const AudioClip& clip, float volume, int owner, bool paused) {
    if (!available) return;
    const int buffer = BufferFor(clip);
    if (buffer < 0) return;
    PruneOneShots();
    if (oneShots.size() >= ONE_SHOT_LIMIT) {
        // Every channel busy: the sound that started longest ago gives way.
        Retire(oneShots.front().player);
        oneShots.pop_front();
    }
    int player = nextOneShot;
    if (sparePlayers.empty()) {
        nextOneShot = nextOneShot == INT32_MAX ? FIRST_ONE_SHOT : nextOneShot + 1;
    } else {
        player = sparePlayers.back();
        sparePlayers.pop_back();
    }
    const float level = std::clamp(volume, 0.0f, 1.0f);
    if (!timberfit_audio_play(player, buffer, 0, std::clamp(level * masterVolume, 0.0f, 1.0f),
                              paused ? 1 : 0)) {
        Retire(player);
        return;
    }
    oneShots.push_back({player, owner, level});
}

void WebAudio::PruneOneShots() {
    for (auto s = oneShots.begin(); s != oneShots.end();) {
        if (timberfit_audio_alive(s->player)) {
            ++s;
            continue;
        }
        Retire(s->player);
        s = oneShots.erase(s);
    }
}

void WebAudio::Retire(int player) {
    if (sparePlayers.size() >= ONE_SHOT_LIMIT) {
        timberfit_audio_stop(player, 1);
        return;
    }
    timberfit_audio_stop(player, 0);
    sparePlayers.push_back(player);
}

void WebAudio::SetMasterVolume(float volume) {
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
    for (const auto& [id, v] : voices) timberfit_audio_gain(id, v.Gain(masterVolume));
    for (const OneShot& s : oneShots)
        timberfit_audio_gain(s.player, std::clamp(s.level * masterVolume, 0.0f, 1.0f));
}

void WebAudio::SetIgnoreListenerVolume(int voice, bool ignore) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    it->second.ignoreListener = ignore;
    timberfit_audio_gain(voice, it->second.Gain(masterVolume));
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_audio_prepare_next() {
    if (engine::web::preparing) engine::web::preparing->PrepareNext();
}
