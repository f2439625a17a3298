#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Object.h"

// A list of subscribers to one notification (the wallet's change event and the like). Subscribers
// run in the order added; one whose owner (a node or component) has been destroyed is skipped, and
// subscribing or unsubscribing from inside a notification is safe.
namespace Core {

template <class... Args>
class EventList {
  public:
    using Callback = std::function<void(Args...)>;
    using Id = int;

    // Subscribes; returns the id that Remove takes. A null callback is ignored (id 0).
    Id Add(Callback callback, const engine::Object* owner = nullptr) {
        if (!callback) return 0;
        Entry entry{nextId++, std::move(callback), {}, owner != nullptr};
        if (owner) entry.owner = owner->LifetimeToken();
        entries.push_back(std::move(entry));
        return entries.back().id;
    }
    void Remove(Id id) {
        for (auto& e : entries) {
            if (e.id == id) e.callback = nullptr;
        }
        Compact();
    }
    // Unsubscribes everything added with this owner.
    void RemoveOwner(const engine::Object* owner) {
        if (!owner) return;
        for (auto& e : entries) {
            if (e.hasOwner && e.owner.lock() == owner->LifetimeToken()) e.callback = nullptr;
        }
        Compact();
    }
    void Clear() {
        for (auto& e : entries) e.callback = nullptr;
        Compact();
    }
    // Calls the subscribers present when the notification starts, skipping those removed meanwhile.
    void Invoke(Args... args) {
        ++invoking;
        const size_t count = entries.size();
        for (size_t i = 0; i < count && i < entries.size(); ++i) {
            if (!entries[i].callback || !entries[i].OwnerAlive()) continue;
            Callback call = entries[i].callback;  // the subscriber may remove itself while running
            call(args...);
        }
        --invoking;
        Compact();
    }
    bool Empty() const {
        for (const auto& e : entries) {
            if (e.callback && e.OwnerAlive()) return false;
        }
        return true;
    }

  private:
    struct Entry {
        Id id;
        Callback callback;
        std::weak_ptr<engine::Lifetime> owner;
        bool hasOwner;
        bool OwnerAlive() const {
            if (!hasOwner) return true;
            const auto life = owner.lock();
            return life && life->alive;
        }
    };
    void Compact() {
        if (invoking) return;
        std::erase_if(entries, [](const Entry& e) { return !e.callback || !e.OwnerAlive(); });
    }

    std::vector<Entry> entries;
    Id nextId = 1;
    int invoking = 0;
};

}  // namespace Core
