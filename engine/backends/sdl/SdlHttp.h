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
namespace engine::sdl {

class SdlHttp : public IHttp {
  public:
    SdlHttp();
    ~SdlHttp() override;
    SdlHttp(const SdlHttp&) = delete;
    SdlHttp& operator=(const SdlHttp&) = delete;

    void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
             std::function<void(const HttpResponse&)> done) override;
    void Poll() override;
    // Requests started and not yet delivered by Poll.
    size_t InFlight() const;

    struct Request;

  private:
    void Worker();

    mutable std::mutex mutex;
    std::deque<Request*> queued;
    std::vector<std::pair<HttpResponse, std::function<void(const HttpResponse&)>>> finished;
    size_t inFlight = 0;
    bool stopping = false;
    void* multi = nullptr;  // CURLM*, touched by the worker only after construction
    std::thread worker;
};

}  // namespace engine::sdl
