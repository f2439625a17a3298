#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Events/AppEvent.h"
#include "Core/Events/DispatchIterator.h"
#include "Core/Events/IEventDispatcher.h"

// The application event bus: per type, listeners ordered by priority (equal priorities in order of
// registration). Stays consistent when listeners add, remove or dispatch the same type from inside
// a dispatch. The process-wide one is Reg::EventDispatcher(); audio and others subscribe to it.
namespace Core::Events {

class EventDispatcher : public IEventDispatcher {
  public:
    explicit EventDispatcher(IEventDispatcher* target = nullptr) : targetDispatcher(target) {}

    using IEventDispatcher::DispatchEvent;
    void AddEventListener(AppEventType type, const EventListener& listener, int priority = 0) override;
    void RemoveEventListener(AppEventType type, const EventListener& listener) override;
    void RemoveAllEventListeners() override;
    void DispatchEvent(AppEvent* evt) override;
    bool HasListener(AppEventType type) const override;

  private:
    using IteratorList = std::vector<std::shared_ptr<DispatchIterator>>;

    static void AddEventListenerByPriority(ListenerList& list, std::shared_ptr<Listener> listener);
    void DropType(AppEventType type);
    void DropMapsIfEmpty();

    // Lists are shared with running dispatches, which keep walking them after a removal of the type.
    std::optional<std::map<AppEventType, std::shared_ptr<ListenerList>>> eventMap;
    std::optional<std::map<AppEventType, std::shared_ptr<IteratorList>>> iterators;
    IEventDispatcher* targetDispatcher = nullptr;
};

}  // namespace Core::Events
