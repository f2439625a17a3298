/*
 * Delivers events to listeners kept per type in priority order. Two maps run in parallel: one
 * holds each type's shared listener list, the other the iterators that walk it. The first iterator
 * of a type is permanent and serves the outermost dispatch, while nested dispatches append their
 * own and take it away again. Adding and removing both inform the active iterators before they
 * touch the list, which keeps running dispatches in step.
 */
#include "Core/Events/EventDispatcher.h"

#include <algorithm>

namespace Core::Events {

void EventDispatcher::AddEventListenerByPriority(ListenerList& list, std::shared_ptr<Listener> listener) {
    // Stops at the first strictly lower priority, so equals keep their order: adding 3 to 5, 3, 0
    // gives 5, 3, 3, 0, with the newcomer second among the threes.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& existing) { return existing->Priority < listener->Priority; });
    list.insert(it, std::move(listener));
}

void EventDispatcher::AddEventListener(AppEventType type, const EventListener& listener, int priority) {
    if (!listener) return;
    if (!eventMap) {
        eventMap.emplace();
        iterators.emplace();
    }
    auto found = eventMap->find(type);
    if (found != eventMap->end()) {
        ListenerList& list = *found->second;
        if (std::any_of(list.begin(), list.end(), [&](const auto& l) { return l->Match(listener); })) return;
        // A running dispatch goes on over a snapshot, so it does not call the newcomer.
        for (auto& it : *(*iterators)[type]) {
            // Must come before the insertion below, or the snapshot would already contain the
            // newcomer.
            if (it->Active()) it->Copy();
        }
        AddEventListenerByPriority(list, std::make_shared<Listener>(listener, priority));
        return;
    }
    auto list = std::make_shared<ListenerList>();
    list->push_back(std::make_shared<Listener>(listener, priority));
    auto iters = std::make_shared<IteratorList>();
    // Every type starts with one iterator, so DispatchEvent can take front() without checking for
    // an empty list.
    iters->push_back(std::make_shared<DispatchIterator>(list));
    (*eventMap)[type] = std::move(list);
    (*iterators)[type] = std::move(iters);
}

void EventDispatcher::RemoveEventListener(AppEventType type, const EventListener& listener) {
    if (!eventMap) return;
    auto found = eventMap->find(type);
    if (found == eventMap->end() || !found->second) return;
    ListenerList& list = *found->second;
    IteratorList& iters = *(*iterators)[type];

    if (!listener) {
        // Runs from the back so that erasing entry i leaves the smaller indices valid. The
        // iterators are told first, while list[i] still exists.
        for (size_t i = list.size(); i-- > 0;) {
            for (auto& it : iters) it->Remove(list[i].get(), i);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        DropType(type);
        DropMapsIfEmpty();
        return;
    }

    auto match = std::find_if(list.begin(), list.end(), [&](const auto& l) { return l->Match(listener); });
    if (match == list.end()) return;
    const size_t index = static_cast<size_t>(match - list.begin());
    const std::shared_ptr<Listener> removed = *match;  // alive while the iterators look for it
    for (auto& it : iters) it->Remove(removed.get(), index);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    if (list.empty()) DropType(type);
    DropMapsIfEmpty();
}

void EventDispatcher::DropType(AppEventType type) {
    eventMap->erase(type);
    iterators->erase(type);
}

void EventDispatcher::DropMapsIfEmpty() {
    // Both maps are created and dropped together. Other methods test only eventMap and then
    // dereference iterators unchecked.
    if (eventMap && eventMap->empty()) {
        eventMap.reset();
        iterators.reset();
    }
}

void EventDispatcher::RemoveAllEventListeners() {
    // The lists are not emptied here, so a dispatch already under way still calls its remaining
    // listeners.
    eventMap.reset();
    iterators.reset();
}

bool EventDispatcher::HasListener(AppEventType type) const {
    return eventMap && eventMap->count(type) != 0;
}

void EventDispatcher::DispatchEvent(AppEvent* evt) {
    if (!evt || !eventMap) return;
    auto found = eventMap->find(evt->Type());
    if (found == eventMap->end()) return;
    // Held here, so a removal of the type (or of everything) mid-dispatch leaves them walkable.
    const std::shared_ptr<ListenerList> list = found->second;
    if (!evt->Target && targetDispatcher) evt->Target = this;

    const std::shared_ptr<IteratorList> iters = (*iterators)[evt->Type()];
    std::shared_ptr<DispatchIterator> it = iters->front();
    if (it->Active()) {
        // A dispatch of this type is running further up the call stack: walk with our own iterator.
        it = std::make_shared<DispatchIterator>(list);
        iters->push_back(it);
    }

    // Restores the iterator even when a listener throws, so the type stays dispatchable.
    struct Finish {
        // The references are to locals declared before finish, which therefore outlive it: locals
        // are destroyed in reverse order.
        const std::shared_ptr<IteratorList>& iters;
        const std::shared_ptr<DispatchIterator>& it;
        const std::shared_ptr<ListenerList>& list;
        ~Finish() {
            it->Stop();
            if (it == iters->front()) {
                // The permanent iterator may have moved to a snapshot, so it gets the shared list
                // back for the next dispatch.
                it->Reset(list);
            } else {
                std::erase(*iters, it);
            }
        }
    } finish{iters, it, list};

    it->Start();
    while (it->HasNext()) {
        // Holds its own reference, so a listener that unregisters itself is not destroyed during
        // its callback.
        const std::shared_ptr<Listener> listener = it->Next();
        if (!listener) continue;
        listener->Callback(*evt);
        // Tested after the call: an event that arrives already cancelled still reaches its first
        // listener.
        if (evt->IsCancelNow) break;
    }
}

}  // namespace Core::Events
