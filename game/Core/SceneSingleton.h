#pragma once

#include "Core/Singleton.h"
#include "engine/Component.h"
#include "engine/Object.h"

// A base for scene components of which one instance is reachable statically while it lives.
// Subclasses that override Awake call SceneSingleton<T>::Awake first.
namespace Core {

template <class T>
class SceneSingleton : public engine::Component {
  public:
    // The last created instance; nullptr once it has been destroyed.
    static T* Instance() { return instance.Get(); }

    void Awake() override {
        if (!registered) {
            registered = true;
            SingletonRegistry::Add([] {
                instance.Reset();
                registered = false;
            });
        }
        instance = engine::Ref<T>(dynamic_cast<T*>(this));
    }

  private:
    static inline engine::Ref<T> instance;
    static inline bool registered = false;
};

}  // namespace Core
