#include "engine/backends/sdl/SdlHttp.h"

#include <curl/curl.h>

#include <map>
#include <memory>

#include "engine/Log.h"

namespace engine::sdl {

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

// curl_global_init is not thread-safe: once per process, before any worker exists.
void InitCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

CURL* MakeEasy(SdlHttp::Request& request) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "timberfit");
    return easy;
}

HttpResponse Finish(CURL* easy, const SdlHttp::Request& request, CURLcode code) {
    HttpResponse response;
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "response too large";
    } else if (code != CURLE_OK) {
        response.error = request.errorText[0] ? request.errorText : curl_easy_strerror(code);
    } else {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = int(status);
        response.body = request.body;
    }
    return response;
}

}  // namespace

SdlHttp::SdlHttp() {
    InitCurlOnce();
    multi = curl_multi_init();
    worker = std::thread([this] { Worker(); });
}

SdlHttp::~SdlHttp() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
    worker.join();
    for (Request* r : queued) delete r;
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void SdlHttp::Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
                  std::function<void(const HttpResponse&)> done) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->timeoutMs = std::max(1L, long(timeoutSeconds * 1000.0f));
    request->maxBytes = maxBytes;
    request->done = std::move(done);
    std::lock_guard<std::mutex> lock(mutex);
    ++inFlight;
    if (!multi) {
        finished.push_back({HttpResponse{0, "", "no HTTP client"}, std::move(request->done)});
        return;
    }
    queued.push_back(request.release());
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

void SdlHttp::Poll() {
    decltype(finished) ready;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready.swap(finished);
        inFlight -= ready.size();
    }
    // One failing callback must neither take the frame loop down nor lose the other answers.
    for (auto& [response, done] : ready) {
        if (done) log::Guarded("http callback", [&] { done(response); });
    }
}

size_t SdlHttp::InFlight() const {
    std::lock_guard<std::mutex> lock(mutex);
    return inFlight;
}

void SdlHttp::Worker() {
    if (!multi) return;
    CURLM* m = static_cast<CURLM*>(multi);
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
            CURL* easy = MakeEasy(*request);
            if (!easy || curl_multi_add_handle(m, easy) != CURLM_OK) {
                if (easy) curl_easy_cleanup(easy);
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back({HttpResponse{0, "", "cannot start request"}, std::move(request->done)});
                continue;
            }
            active.emplace(easy, std::move(request));
        }
        int running = 0;
        curl_multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            auto it = active.find(easy);
            if (it != active.end()) {
                HttpResponse response = Finish(easy, *it->second, message->data.result);
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back({std::move(response), std::move(it->second->done)});
            }
            curl_multi_remove_handle(m, easy);
            curl_easy_cleanup(easy);
            if (it != active.end()) active.erase(it);
        }
        curl_multi_poll(m, nullptr, 0, 200, nullptr);
    }
    // Shutting down: unfinished transfers are dropped; nobody is left to hear their answers.
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(m, easy);
        curl_easy_cleanup(easy);
    }
}

}  // namespace engine::sdl
