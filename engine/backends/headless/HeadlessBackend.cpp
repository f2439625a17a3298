/*
 * Provides audio, HTTP and host services that work purely in memory, recording what they are asked
 * to do and answering from prepared data. Playing a sound only changes a voice's state and notes
 * the clip's name. HTTP requests finish in two steps: Get queues the reply, and its callback waits
 * for Poll.
 */
#include "engine/backends/headless/HeadlessBackend.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine::headless {

int RecordingAudio::CreateVoice() {
    const int id = nextVoice++;
    voices[id] = Voice{};
    return id;
}

void RecordingAudio::DestroyVoice(int voice) { voices.erase(voice); }

void RecordingAudio::Play(int voice, const AudioClip& clip, bool loop, float volume) {
    auto it = voices.find(voice);
    // An unknown voice is ignored and leaves no entry in played or history.
    if (it == voices.end()) return;
    Voice& v = it->second;
    v.clip = clip.name;
    v.playing = true;
    v.loop = loop;
    v.paused = false;
    v.volume = volume;
    // TakePlayed empties played but leaves history as it is.
    played.push_back(clip.name);
    history.push_back(clip.name);
}

void RecordingAudio::Stop(int voice) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.playing = false;
}

void RecordingAudio::SetPaused(int voice, bool paused) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.paused = paused;
}

void RecordingAudio::SetVolume(int voice, float volume) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.volume = volume;
}

void RecordingAudio::SetIgnoreListenerVolume(int voice, bool ignore) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.ignoreListener = ignore;
}

bool RecordingAudio::IsPlaying(int voice) const {
    auto it = voices.find(voice);
    // No clip runs out by itself here: looping or not, a voice counts as playing until it is
    // stopped, paused or destroyed.
    return it != voices.end() && it->second.playing && !it->second.paused;
}

void RecordingAudio::PlayOneShot(const AudioClip& clip, float) {
    played.push_back(clip.name);
    history.push_back(clip.name);
}

std::vector<std::string> RecordingAudio::TakePlayed() {
    std::vector<std::string> out;
    out.swap(played);
    return out;
}

void CannedHttp::Get(const std::string& url, float, size_t maxBytes, std::function<void(const HttpResponse&)> done) {
    requested.push_back(url);
    HttpResponse response;
    if (auto it = responses.find(url); it != responses.end()) {
        response = it->second;
        // A body of exactly maxBytes still passes. Only the copy is replaced, so the prepared
        // response stays as it was.
        if (response.body.size() > maxBytes) response = HttpResponse{0, "", "response too large"};
    } else {
        response.error = "no network";
    }
    pending.push_back({std::move(response), std::move(done)});
}

void CannedHttp::Poll() {
    // Taking the queue out first lets a callback call Get: the new request lands in pending and
    // waits for the next Poll.
    auto ready = std::move(pending);
    pending.clear();
    for (auto& p : ready) {
        if (p.done) log::Guarded("http callback", [&] { p.done(p.response); });
    }
}

bool RecordingHost::OpenURL(const std::string& url) {
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // An empty list accepts every URL. Otherwise the text before the first colon must match an
    // entry exactly, and a refused URL is not recorded.
    if (!openableSchemes.empty() &&
        std::find(openableSchemes.begin(), openableSchemes.end(), scheme) == openableSchemes.end())
        return false;
    openedUrls.push_back(url);
    return true;
}

bool RecordingHost::IsAppInstalled(const std::string& appId) {
    return std::find(installedApps.begin(), installedApps.end(), appId) != installedApps.end();
}

}  // namespace engine::headless
