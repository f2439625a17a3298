#pragma once

#include "Core/Events/AppEventType.h"
#include "Core/Events/EventListener.h"

// What every event bus offers: priority-ordered listeners per event type and a dispatch that a
// listener may stop. Implemented by EventDispatcher; used through Reg::EventDispatcher().
namespace Core::Events {

class AppEvent;

class IEventDispatcher {
  public:
    virtual ~IEventDispatcher() = default;
    // Registers listener for type; higher priorities run first. A listener already registered keeps
    // its first priority.
    virtual void AddEventListener(AppEventType type, const EventListener& listener, int priority = 0) = 0;
    // Unregisters listener; an empty listener removes every listener of the type.
    virtual void RemoveEventListener(AppEventType type, const EventListener& listener) = 0;
    // Forgets every listener of every type.
    virtual void RemoveAllEventListeners() = 0;
    // Calls the listeners of evt's type in order until one stops it; a null event does nothing.
    virtual void DispatchEvent(AppEvent* evt) = 0;
    // Whether the type has at least one listener.
    virtual bool HasListener(AppEventType type) const = 0;

    void DispatchEvent(AppEvent& evt) { DispatchEvent(&evt); }
};

}  // namespace Core::Events
