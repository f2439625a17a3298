#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/Platform.h"

namespace engine {
class Component;
}

// An HTTP GET owned by a host component, the way a timed task is: the answer is delivered on the
// frame thread, never inside the call, and dropped when the host has been destroyed or deactivated
// meanwhile. Used by CrossManager and CheckIPInternet.
class WebRequest {
  public:
    using Done = std::function<void(const engine::HttpResponse&)>;

    // Without an HTTP service or an address the request fails in a later frame, asking nothing of
    // the network; without a host nothing happens.
    static void Get(engine::Component* host, const std::string& url, float timeoutSeconds, size_t maxBytes,
                    Done done);
    // The response's failure as a log text ("" when it succeeded).
    static std::string ErrorText(const engine::HttpResponse& response);
};
