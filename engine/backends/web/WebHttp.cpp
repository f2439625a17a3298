/*
 * Runs GET requests through the browser's fetch and queues their answers until Poll hands them to
 * the callers. Get keeps the callback in active and gives the script only its id; the script
 * answers through timberfit_http_finished, which builds the response and lets Finished move the
 * callback to the queue. That exported function reaches the object through the shared instance
 * pointer, so the WebHttp constructed last receives the answers.
 */
#include "engine/backends/web/WebHttp.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine::web {

namespace {

WebHttp* instance = nullptr;

// clang-format off
EM_JS(void, timberfit_fetch, (int id, const char* urlText, int timeoutMs, double maxBytes), {
    const url = UTF8ToString(urlText);
    const controller = new AbortController();
    let timedOut = false, tooLarge = false;
    const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
    const answer = (status, chunks, total, why) => {
        clearTimeout(timer);
        const body = _malloc(Math.max(1, total));
        let at = 0;
        for (const chunk of chunks) { HEAPU8.set(chunk, body + at); at += chunk.length; }
        const size = lengthBytesUTF8(why) + 1;
        const error = _malloc(size);
        stringToUTF8(why, error, size);
        _timberfit_http_finished(id, status, body, total, error);
        _free(body);
        _free(error);
    };
    (async () => {
        const chunks = [];
        let total = 0;
        try {
            // No cookies nor cached answers: the same request as the desktop's.
            const response = await fetch(url, {signal: controller.signal, credentials: "omit",
                                               cache: "no-store", redirect: "follow"});
            // A missing header reads as 0 and passes here; the count kept while reading then
            // enforces the cap.
            const declared = Number(response.headers.get("Content-Length"));
            if (declared > maxBytes) { tooLarge = true; controller.abort(); throw new Error("too large"); }
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const {done, value} = await reader.read();
                    if (done) break;
                    total += value.length;
                    // Tested before the chunk is kept: a body of exactly maxBytes passes, one byte
                    // more fails.
                    if (total > maxBytes) { tooLarge = true; controller.abort(); throw new Error("too large"); }
                    chunks.push(value);
                }
            }
            answer(response.status, chunks, total, "");
        } catch (e) {
            // Aborting makes the pending fetch or read throw a general abort error, so the flags
            // decide the reason reported.
            const why = tooLarge ? "response too large" : timedOut ? "timed out" : String((e && e.message) || e);
            answer(0, [], 0, why);
        }
    })();
});
// clang-format on

}  // namespace

WebHttp::WebHttp() {
    instance = this;
}

WebHttp::~WebHttp() {
    // A newer WebHttp may have taken the pointer; it must keep it.
    if (instance == this) instance = nullptr;
}

void WebHttp::Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
                  std::function<void(const HttpResponse&)> done) {
    const int id = nextId++;
    const std::string scheme = url.substr(0, url.find(':'));
    if (scheme != "http" && scheme != "https") {
        // Queued like any other answer, so done never runs inside Get.
        finished.push_back({HttpResponse{0, "", "unsupported scheme"}, std::move(done)});
        return;
    }
    // Stored before the fetch starts, because Finished drops an id it cannot find.
    active.emplace(id, std::move(done));
    // NaN or infinity becomes 10 seconds; 2.5 is passed on as 2500 ms.
    const float seconds = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.001f, 3600.0f) : 10.0f;
    timberfit_fetch(id, url.c_str(), std::max(1, int(seconds * 1000.0f)), double(maxBytes));
}

void WebHttp::Finished(int id, HttpResponse response) {
    auto it = active.find(id);
    if (it == active.end()) return;
    finished.push_back({std::move(response), std::move(it->second)});
    active.erase(it);
}

void WebHttp::Poll() {
    decltype(finished) ready;
    // A callback may call Get, which can append to finished; swapping first keeps this loop's
    // vector unchanged, and the new entry waits for the next Poll.
    ready.swap(finished);
    for (auto& entry : ready) {
        if (entry.second) log::Guarded("http callback", [&] { entry.second(entry.first); });
    }
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_http_finished(int id, int status, const char* body, int size,
                                                             const char* error) {
    if (!engine::web::instance) return;
    engine::HttpResponse response;
    response.status = status;
    // Copied by length, so zero bytes survive, and copied now because the script frees its buffers
    // after this call.
    if (status != 0 && body && size > 0) response.body.assign(body, size_t(size));
    if (error) response.error = error;
    engine::web::instance->Finished(id, std::move(response));
}
