#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Platform.h"

// HTTP GET over the browser's fetch, with the desktop client's rules: only http and https, the
// time-out covers the whole transfer, a body over the cap is a failure. A request the browser
// blocks (CORS, mixed content, offline) is a network error. Answers wait until Poll, on the frame
// thread, as everywhere.
namespace engine::web {

class WebHttp : public IHttp {
  public:
    WebHttp();
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void Get(const std::string& url, float timeoutSeconds, size_t maxBytes,
             std::function<void(const HttpResponse&)> done) override;
    void Poll() override;

    // Called from the page's script when a transfer ends.
    void Finished(int id, HttpResponse response);

  private:
    int nextId = 1;
    std::map<int, std::function<void(const HttpResponse&)>> active;
    std::vector<std::pair<HttpResponse, std::function<void(const HttpResponse&)>>> finished;
};

}  // namespace engine::web
