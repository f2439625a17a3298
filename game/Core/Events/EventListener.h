#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Object.h"

// A callback of the event bus, comparable the way the bus needs: two listeners are the same when
// they are bound to the same object and the same method. Built by whoever subscribes.
namespace Core::Events {

class AppEvent;

class EventListener {
  public:
    EventListener() = default;
    EventListener(std::nullptr_t) {}

    // Bound to a method of an object. When the object is an engine object (a node or component), the
    // listener stops being called once it has been destroyed.
    template <class T>
    EventListener(T* object, void (T::*method)(AppEvent&));

    // A free function; its identity is the function.
    EventListener(void (*function)(AppEvent&));

    // Any callable; its identity is (owner, key), so the subscriber can remove it again with the same
    // pair. A dead engine-object owner silences it.
    template <class O, class F>
    static EventListener Bind(const O* owner, int key, F&& callable);

    explicit operator bool() const { return invoke != nullptr; }
    bool operator==(const EventListener& other) const;

    // False when the listener's engine-object owner has been destroyed.
    bool OwnerAlive() const;
    void operator()(AppEvent& evt) const;

  private:
    // Room for a member function pointer (two words in the ABIs we build for).
    struct MethodBytes {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    };
    using Invoke = void (*)(const EventListener&, AppEvent&);

    template <class T>
    static void CallMethod(const EventListener& self, AppEvent& evt);
    static void CallFunction(const EventListener& self, AppEvent& evt);
    static void CallCallable(const EventListener& self, AppEvent& evt);
    template <class T>
    void WatchOwner(const T* owner);

    const void* object = nullptr;
    MethodBytes method{};
    Invoke invoke = nullptr;
    int key = 0;
    std::shared_ptr<std::function<void(AppEvent&)>> callable;
    std::weak_ptr<engine::Lifetime> ownerLife;
    bool watchesOwner = false;
};

template <class T>
void EventListener::WatchOwner(const T* owner) {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        if (owner) {
            ownerLife = owner->LifetimeToken();
            watchesOwner = true;
        }
    }
}

template <class T>
EventListener::EventListener(T* target, void (T::*m)(AppEvent&)) {
    static_assert(sizeof(m) <= sizeof(MethodBytes), "member function pointer too large");
    if (!target || !m) return;
    object = target;
    std::memcpy(method.bytes, &m, sizeof(m));
    invoke = &CallMethod<T>;
    WatchOwner(target);
}

template <class T>
void EventListener::CallMethod(const EventListener& self, AppEvent& evt) {
    void (T::*m)(AppEvent&) = nullptr;
    std::memcpy(&m, self.method.bytes, sizeof(m));
    (static_cast<T*>(const_cast<void*>(self.object))->*m)(evt);
}

template <class O, class F>
EventListener EventListener::Bind(const O* owner, int bindKey, F&& f) {
    EventListener listener;
    listener.object = owner;
    listener.WatchOwner(owner);
    listener.key = bindKey;
    listener.callable = std::make_shared<std::function<void(AppEvent&)>>(std::forward<F>(f));
    listener.invoke = &CallCallable;
    return listener;
}

}  // namespace Core::Events
