#pragma once

#include <functional>
#include <memory>

// A lazily created single instance of a plain service class (GameOptions, catalogues). Every
// instance made is forgotten by SingletonRegistry::ResetAll, which game::ResetStatics calls so that
// each new engine starts like a fresh process.
namespace Core {

class SingletonRegistry {
  public:
    // Remembers how to forget one static instance.
    static void Add(std::function<void()> reset);
    // Forgets every registered instance (the next read creates a new one).
    static void ResetAll();
};

template <class T>
class Singleton {
  public:
    // Created with T's default constructor on first read.
    static T& Instance() {
        if (!instance) {
            instance = std::make_unique<T>();
            SingletonRegistry::Add([] { instance.reset(); });
        }
        return *instance;
    }

  protected:
    Singleton() = default;

  private:
    static inline std::unique_ptr<T> instance;
};

}  // namespace Core
