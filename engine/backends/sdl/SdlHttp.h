#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Platform.h"

// HTTP GET over libcurl on one worker thread (several transfers at once through a multi handle).
// Answers wait in a queue until the engine's Poll hands them to their callbacks on the frame thread.
// Only http and https; the time-out covers the whole transfer; a body over the cap is a failure.
// libcurl is opened at run time by the worker when the first request arrives: its dependencies cost
// more to map than the rest of the game's libraries, and the first frame should not wait for them.
// Without the library every request fails with the reason, logged once.
namespace engine::sdl {

class SdlHttp : public IHttp {
  public:
    static constexpr const char* CURL_LIBRARY = "libcurl.so.4";

    explicit SdlHttp(std::string curlLibrary = CURL_LIBRARY);
    ~SdlHttp() override;
    SdlHttp(const SdlHttp&) = delete;
    SdlHttp& operator=(const SdlHttp&) = delete;

    void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
             std::function<void(const HttpResponse&)> done) override;
    void Poll() override;
    // Requests started and not yet delivered by Poll.
    size_t InFlight() const;

    struct Request;
    struct Curl;

  private:
    void Worker();
    void Transfer(const Curl& api, void* m);
    void FailAll(const std::string& why);

    const std::string curlLibrary;
    mutable std::mutex mutex;
    std::condition_variable wake;  // until the multi handle exists, then curl_multi_wakeup
    std::deque<Request*> queued;
    std::vector<std::pair<HttpResponse, std::function<void(const HttpResponse&)>>> finished;
    size_t inFlight = 0;
    bool stopping = false;
    const Curl* curl = nullptr;  // set with multi, under the mutex, once the library is open
    void* multi = nullptr;       // CURLM*
    std::thread worker;
};

}  // namespace engine::sdl
