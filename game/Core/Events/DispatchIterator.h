#pragma once

#include <memory>
#include <vector>

#include "Core/Events/Listener.h"

// The position of one running dispatch in a listener list. EventDispatcher moves it onto a private
// snapshot when a listener is added mid-dispatch and shifts it when a listener is removed, so the
// dispatch neither calls newcomers nor skips anyone.
namespace Core::Events {

using ListenerList = std::vector<std::shared_ptr<Listener>>;

class DispatchIterator {
  public:
    explicit DispatchIterator(std::shared_ptr<ListenerList> list) : list(std::move(list)) {}

    void Reset(std::shared_ptr<ListenerList> newList);
    // Switches to a private copy of the list (once); the position is kept.
    void Copy();
    bool HasNext() const { return list && index < list->size(); }
    std::shared_ptr<Listener> Next() { return (*list)[index++]; }
    // Follows the removal of `listener`, found at listIndex of the shared list.
    void Remove(const Listener* listener, size_t listIndex);
    void Start() { active = true; }
    void Stop() { active = false; }
    bool Active() const { return active; }

  private:
    std::shared_ptr<ListenerList> list;
    size_t index = 0;
    bool isCopy = false;
    bool active = false;
};

}  // namespace Core::Events
