/*
 * Stores different kinds of callback behind one function pointer, invoke, which selects how the
 * stored bytes or callable are run. A null invoke marks an empty listener.
 */
#include "Core/Events/EventListener.h"

namespace Core::Events {

EventListener::EventListener(void (*function)(AppEvent&)) {
    // Leaves invoke null, so the listener tests false and calling it does nothing.
    if (!function) return;
    static_assert(sizeof(function) <= sizeof(MethodBytes));
    std::memcpy(method.bytes, &function, sizeof(function));
    invoke = &CallFunction;
}

void EventListener::CallFunction(const EventListener& self, AppEvent& evt) {
    void (*function)(AppEvent&) = nullptr;
    std::memcpy(&function, self.method.bytes, sizeof(function));
    function(evt);
}

void EventListener::CallCallable(const EventListener& self, AppEvent& evt) {
    if (self.callable && *self.callable) (*self.callable)(evt);
}

bool EventListener::operator==(const EventListener& other) const {
    if (invoke != other.invoke || object != other.object) return false;
    if (invoke == &CallCallable) return key == other.key;
    // The buffer starts zeroed, so the bytes a shorter function pointer leaves unused compare
    // equal.
    return std::memcmp(method.bytes, other.method.bytes, sizeof(method.bytes)) == 0;
}

bool EventListener::OwnerAlive() const {
    if (!watchesOwner) return true;
    // The owner counts as dead when its token is gone, or when the token survives but is marked
    // not alive.
    const auto life = ownerLife.lock();
    return life && life->alive;
}

void EventListener::operator()(AppEvent& evt) const {
    if (invoke && OwnerAlive()) invoke(*this, evt);
}

}  // namespace Core::Events
