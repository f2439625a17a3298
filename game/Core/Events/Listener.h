#pragma once

#include <utility>

#include "Core/Events/EventListener.h"

// One registration in the event bus: a callback and its priority. Owned by EventDispatcher's
// per-type lists; a running dispatch keeps the ones it walks alive.
namespace Core::Events {

class Listener {
  public:
    Listener(EventListener callback, int priority) : Callback(std::move(callback)), Priority(priority) {}
    bool Match(const EventListener& callback) const { return Callback == callback; }

    EventListener Callback;
    int Priority;
};

}  // namespace Core::Events
