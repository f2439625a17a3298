/*
 * Fetches over HTTP on one worker thread, with libcurl loaded at run time. Get puts a Request on
 * queued; the worker takes it in Transfer, runs it through curl's multi interface and pushes the
 * answer to finished; Poll then calls the callbacks on its caller's thread. The queues, inFlight,
 * stopping and the published multi handle are shared under one mutex. If curl cannot be loaded or
 * started, FailAll takes Transfer's place, so that requests still get an answer through Poll.
 */
#include "engine/backends/sdl/SdlHttp.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/Log.h"

namespace engine::sdl {

// The few libcurl entry points used, resolved from the library opened at run time; the types are the
// header's, so a call through them is checked as a direct call would be (bar the variadic setopt and getinfo).
struct SdlHttp::Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// Owned by one side at a time: a raw pointer in queued, then a unique_ptr in the worker. curl
// holds pointers to it and to errorText, so it must not move or die before its easy handle.
struct SdlHttp::Request {
    std::string url;
    long timeoutMs = 10000;
    size_t maxBytes = 0;
    std::function<void(const HttpResponse&)> done;
    std::string body;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

using Curl = SdlHttp::Curl;

// Records only the first missing name in why, though the caller goes on to try the rest.
template <class Fn>
bool Resolve(void* library, const char* name, Fn& fn, std::string& why) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (!fn && why.empty()) why = std::string("no ") + name + " in libcurl";
    return fn != nullptr;
}

// Opens the library and resolves the entry points once per process and name. A library that opened
// stays open: curl keeps global state (TLS, resolver) that outlives any one client.
const Curl* OpenCurl(const std::string& name, std::string& why) {
    struct Loaded {
        std::unique_ptr<Curl> api;
        std::string why;
    };
    // Results are kept by name, failures too: a library that could not be loaded is not tried
    // again, and later callers get the same reason.
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end()) {
        why = it->second.why;
        return it->second.api.get();
    }
    Loaded& entry = loaded[name];
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        entry.why = error ? error : "cannot load " + name;  // dlerror names the library already
        why = entry.why;
        return nullptr;
    }
    auto api = std::make_unique<Curl>();
    bool ok = Resolve(library, "curl_global_init", api->global_init, entry.why);
    ok &= Resolve(library, "curl_easy_init", api->easy_init, entry.why);
    ok &= Resolve(library, "curl_easy_setopt", api->easy_setopt, entry.why);
    ok &= Resolve(library, "curl_easy_getinfo", api->easy_getinfo, entry.why);
    ok &= Resolve(library, "curl_easy_strerror", api->easy_strerror, entry.why);
    ok &= Resolve(library, "curl_easy_cleanup", api->easy_cleanup, entry.why);
    ok &= Resolve(library, "curl_multi_init", api->multi_init, entry.why);
    ok &= Resolve(library, "curl_multi_add_handle", api->multi_add_handle, entry.why);
    ok &= Resolve(library, "curl_multi_remove_handle", api->multi_remove_handle, entry.why);
    ok &= Resolve(library, "curl_multi_perform", api->multi_perform, entry.why);
    ok &= Resolve(library, "curl_multi_info_read", api->multi_info_read, entry.why);
    ok &= Resolve(library, "curl_multi_poll", api->multi_poll, entry.why);
    ok &= Resolve(library, "curl_multi_wakeup", api->multi_wakeup, entry.why);
    ok &= Resolve(library, "curl_multi_cleanup", api->multi_cleanup, entry.why);
    // curl_global_init is not thread-safe; under this lock it runs once, before any handle exists.
    if (ok && api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ok = false;
        entry.why = name + " failed to initialise";
    }
    // No pointer into the library has been handed out yet, so it can be closed; entry.api stays
    // null and marks the failure.
    if (!ok) {
        dlclose(library);
        why = entry.why;
        return nullptr;
    }
    entry.api = std::move(api);
    return entry.api.get();
}

// curl calls this for each piece of the body. A body of exactly maxBytes passes: with a limit of
// 100 and 90 held, 10 more bytes are taken but 11 stop the transfer. This also covers answers that
// announce no size up front.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<SdlHttp::Request*>(user);
    const size_t bytes = size * count;
    if (request->body.size() + bytes > request->maxBytes) {
        request->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    request->body.append(data, bytes);
    return bytes;
}

// On null the handle is already cleaned up and the caller still owns the request. curl gets the
// request by address, so it has to outlive the handle.
CURL* MakeEasy(const Curl& api, SdlHttp::Request& request) {
    CURL* easy = api.easy_init();
    if (!easy) return nullptr;
    // The library is whatever the system has: one too old to limit the schemes could fetch file://.
    if (api.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        api.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        api.easy_cleanup(easy);
        return nullptr;
    }
    api.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    api.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // This limit spans the whole transfer, redirects included, not just the connection.
    api.easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    api.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    // Without this curl may use signals for its timeouts, which does not suit a process with
    // several threads.
    api.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    api.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    api.easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    api.easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorText);
    api.easy_setopt(easy, CURLOPT_PRIVATE, &request);
    api.easy_setopt(easy, CURLOPT_USERAGENT, "timberfit");
    return easy;
}

// tooLarge is checked first because OnBody's refusal arrives here as a plain write error. An HTTP
// error such as 404 is still an answer: it gives status 404 and the body, and error is not set.
HttpResponse Finish(const Curl& api, CURL* easy, const SdlHttp::Request& request, CURLcode code) {
    HttpResponse response;
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "response too large";
    } else if (code != CURLE_OK) {
        response.error = request.errorText[0] ? request.errorText : api.easy_strerror(code);
    } else {
        long status = 0;
        api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = int(status);
        response.body = request.body;
    }
    return response;
}

}  // namespace

SdlHttp::SdlHttp(std::string curlLibrary) : curlLibrary(std::move(curlLibrary)) {
    worker = std::thread([this] { Worker(); });
}

// The worker may be waiting on the condition variable or in multi_poll, so both are woken. The
// join comes before the cleanup, since the worker first takes its easy handles off the multi
// handle. Requests still queued and answers not yet polled are dropped without calling their
// callbacks.
SdlHttp::~SdlHttp() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        if (multi) curl->multi_wakeup(static_cast<CURLM*>(multi));
    }
    wake.notify_one();
    worker.join();
    for (Request* r : queued) delete r;
    if (multi) curl->multi_cleanup(static_cast<CURLM*>(multi));
}

void SdlHttp::Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
                  std::function<void(const HttpResponse&)> done) {
    auto request = std::make_unique<Request>();
    request->url = url;
    // 2.5 seconds become 2500 ms. The least is 1, because curl takes 0 as no time limit.
    request->timeoutMs = std::max(1L, long(timeoutSeconds * 1000.0f));
    request->maxBytes = maxBytes;
    request->done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++inFlight;
        queued.push_back(request.release());
        // multi is null until the worker has published it; before that, the condition variable
        // does the waking. curl allows multi_wakeup to be called from another thread while the
        // worker polls.
        if (multi) curl->multi_wakeup(static_cast<CURLM*>(multi));
    }
    wake.notify_one();
}

// Answers are moved out under the lock and the callbacks run without it, so a callback may call
// Get or InFlight. What finishes meanwhile waits for the next Poll.
void SdlHttp::Poll() {
    decltype(finished) ready;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready.swap(finished);
        inFlight -= ready.size();
    }
    // One failing callback must neither take the frame loop down nor lose the other answers.
    for (auto& answer : ready) {
        if (answer.second) log::Guarded("http callback", [&answer] { answer.second(answer.first); });
    }
}

size_t SdlHttp::InFlight() const {
    std::lock_guard<std::mutex> lock(mutex);
    return inFlight;
}

void SdlHttp::Worker() {
    // Nothing is loaded until there is something to fetch.
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopping || !queued.empty(); });
        if (stopping) return;
    }
    std::string why;
    const Curl* api = OpenCurl(curlLibrary, why);
    CURLM* m = api ? api->multi_init() : nullptr;
    if (!m) {
        if (api) why = "cannot start the HTTP client";
        log::Error("http: " + why + "; web requests will fail");
        FailAll(why);
        return;
    }
    {
        // Published under the mutex because Get and the destructor read multi and curl from other
        // threads.
        std::lock_guard<std::mutex> lock(mutex);
        curl = api;
        multi = m;
    }
    Transfer(*api, m);
}

// Gives each request status 0 and the same reason until shutdown. The wait releases the mutex, so
// Get can go on queueing.
void SdlHttp::FailAll(const std::string& why) {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return stopping || !queued.empty(); });
        if (stopping) return;
        for (Request* raw : queued) {
            std::unique_ptr<Request> request(raw);
            finished.push_back({HttpResponse{0, "", why}, std::move(request->done)});
        }
        queued.clear();
    }
}

// Each round takes new requests, lets curl move its transfers on, collects the finished ones and
// then waits. The mutex is held just for the handovers, so Get and Poll do not wait for the
// network.
void SdlHttp::Transfer(const Curl& api, void* multiHandle) {
    CURLM* m = static_cast<CURLM*>(multiHandle);
    // Owns the requests in progress, keyed by handle, which is how a finished message finds its
    // request.
    std::map<CURL*, std::unique_ptr<Request>> active;
    while (true) {
        std::deque<Request*> incoming;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            incoming.swap(queued);
        }
        for (Request* raw : incoming) {
            std::unique_ptr<Request> request(raw);
            CURL* easy = MakeEasy(api, *request);
            // A request that cannot start is answered like any other, so that Poll still counts it
            // out of inFlight.
            if (!easy || api.multi_add_handle(m, easy) != CURLM_OK) {
                if (easy) api.easy_cleanup(easy);
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back({HttpResponse{0, "", "cannot start request"}, std::move(request->done)});
                continue;
            }
            active.emplace(easy, std::move(request));
        }
        int running = 0;
        api.multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* message = api.multi_info_read(m, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            auto it = active.find(easy);
            if (it != active.end()) {
                // The result is read before multi_remove_handle, which invalidates message. The
                // request is erased last, as the handle points into it until easy_cleanup.
                HttpResponse response = Finish(api, easy, *it->second, message->data.result);
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back({std::move(response), std::move(it->second->done)});
            }
            api.multi_remove_handle(m, easy);
            api.easy_cleanup(easy);
            if (it != active.end()) active.erase(it);
        }
        // Sleeps for up to 200 ms, less if a socket is ready or a wakeup comes. A wakeup sent just
        // before this call is not lost but ends it at once.
        api.multi_poll(m, nullptr, 0, 200, nullptr);
    }
    // Shutting down: unfinished transfers are dropped; nobody is left to hear their answers.
    for (auto& [easy, request] : active) {
        api.multi_remove_handle(m, easy);
        api.easy_cleanup(easy);
    }
}

}  // namespace engine::sdl
