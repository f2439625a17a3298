#pragma once

#include <utility>

#include "Core/Events/AppEvent.h"
#include "Core/Events/IEventDispatcher.h"
#include "Core/MultiValue.h"

// Shorthands for dispatching a one-off event with zero to five payload values; several values
// travel as one MultiValue tuple.
namespace Core::Events::EventDispatcherExtension {

inline void DispatchEvent(IEventDispatcher& dispatcher, AppEventType type) {
    AppEvent evt(type);
    dispatcher.DispatchEvent(&evt);
}

template <class V>
void DispatchEvent(IEventDispatcher& dispatcher, AppEventType type, V&& value) {
    AppEvent evt = AppEvent::Create(type, std::forward<V>(value));
    dispatcher.DispatchEvent(&evt);
}

template <class V1, class V2, class... Vs>
requires(sizeof...(Vs) <= 3) void DispatchEvent(IEventDispatcher& dispatcher, AppEventType type, V1&& v1,
                                                V2&& v2, Vs&&... rest) {
    AppEvent evt = AppEvent::Create(
        type, MultiValue<>::Create(std::forward<V1>(v1), std::forward<V2>(v2), std::forward<Vs>(rest)...));
    dispatcher.DispatchEvent(&evt);
}

}  // namespace Core::Events::EventDispatcherExtension
