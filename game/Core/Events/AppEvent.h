#pragma once

#include <any>
#include <memory>
#include <optional>

#include "Core/Events/AppEventType.h"

// One event travelling through the bus: its type, an optional payload, and the flag a listener
// sets to stop the dispatch. Made by whoever dispatches; read by the listeners.
namespace Core::Events {

class IEventDispatcher;

class AppEvent {
  public:
    explicit AppEvent(AppEventType type) : type(type) {}
    virtual ~AppEvent() = default;
    AppEvent(const AppEvent&) = default;
    AppEvent& operator=(const AppEvent&) = default;

    static AppEvent Create(AppEventType type, std::any value);
    // A fresh event of the same type: no payload, not stopped, no target.
    virtual std::unique_ptr<AppEvent> Clone() const;
    // Ends the dispatch after the listener that calls it; never cleared.
    void StopPropagation() { IsCancelNow = true; }
    // The payload as a T; nullopt without payload; a payload of another type throws std::bad_any_cast.
    template <class T>
    std::optional<T> GetValue() const;

    AppEventType Type() const { return type; }

    bool IsCancelNow = false;
    IEventDispatcher* Target = nullptr;
    std::any value;

  private:
    AppEventType type;
};

template <class T>
std::optional<T> AppEvent::GetValue() const {
    if (!value.has_value()) return std::nullopt;
    return std::any_cast<T>(value);
}

}  // namespace Core::Events
