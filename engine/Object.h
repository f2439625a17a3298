#pragma once

#include <memory>

// Lifetime tracking for everything in the scene tree. A Ref<T> is the only way to keep a node or a
// component beyond the current call: it reads empty once the object has been destroyed.
namespace engine {

struct Lifetime {
    bool alive = true;
};

class Object {
public:
    Object() : lifetime(std::make_shared<Lifetime>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifetime->alive = false; }

    // False once the object has been destroyed (at the end of the frame of its Destroy).
    bool IsAlive() const { return lifetime->alive; }
    // True from the call of Destroy on, while the object is still alive until the end of the frame.
    bool IsDestroyPending() const { return destroyPending; }
    const std::shared_ptr<Lifetime>& LifetimeToken() const { return lifetime; }

private:
    friend class Engine;
    friend class Node;
    std::shared_ptr<Lifetime> lifetime;
    bool destroyPending = false;
};

// A weak reference to a node or component; reads as nullptr after the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr(object), life(object ? object->LifetimeToken() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr(other.Get()), life(ptr ? ptr->LifetimeToken() : nullptr) {}

    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { ptr = nullptr; life.reset(); }

private:
    T* ptr = nullptr;
    std::shared_ptr<Lifetime> life;
};

}  // namespace engine
