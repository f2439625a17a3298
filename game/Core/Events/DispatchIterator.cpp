#include "Core/Events/DispatchIterator.h"

#include <algorithm>

namespace Core::Events {

void DispatchIterator::Reset(std::shared_ptr<ListenerList> newList) {
    list = std::move(newList);
    index = 0;
    isCopy = false;
}

void DispatchIterator::Copy() {
    if (isCopy) return;
    list = std::make_shared<ListenerList>(list ? *list : ListenerList{});
    isCopy = true;
}

void DispatchIterator::Remove(const Listener* listener, size_t listIndex) {
    if (!active) return;
    if (isCopy) {
        // The copy is ours alone: drop the listener so it is not called, and keep the position on
        // the listener that comes next.
        auto it =
            std::find_if(list->begin(), list->end(), [&](const auto& l) { return l.get() == listener; });
        if (it == list->end()) return;
        const size_t position = static_cast<size_t>(it - list->begin());
        list->erase(it);
        if (position < index) --index;
        return;
    }
    // The shared list is about to lose element listIndex.
    if (listIndex < index) --index;
}

}  // namespace Core::Events
