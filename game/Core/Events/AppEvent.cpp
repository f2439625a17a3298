/*
 * Builds events for the bus, either with a payload or from another event's type alone.
 */
#include "Core/Events/AppEvent.h"

namespace Core::Events {

AppEvent AppEvent::Create(AppEventType type, std::any payload) {
    AppEvent evt(type);
    evt.value = std::move(payload);
    return evt;
}

std::unique_ptr<AppEvent> AppEvent::Clone() const {
    return std::make_unique<AppEvent>(type);
}

}  // namespace Core::Events
