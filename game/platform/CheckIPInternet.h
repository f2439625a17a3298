#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {
class Component;
}

// Looks up the device's country from its IP address with the configured geolocation service.
// Every failure (no service configured, network error, HTTP error, unreadable answer) reads as "".
class CheckIPInternet {
  public:
    static constexpr float TIMEOUT_SECONDS = 10.0f;
    static constexpr size_t MAX_ANSWER_BYTES = 64u << 10;
    static constexpr const char* JSON_PATH = "/json/";

    // Runs the lookup as a task of target; callback gets the country name or "" (never inside this
    // call, and not at all when target is destroyed or deactivated first).
    static void CheckIPCountry(engine::Component* target, std::function<void(const std::string&)> callback);
};
