#pragma once

#include <functional>
#include <memory>

#include "Core/EventList.h"

// A handle on a list of parameterless listeners (a placement's "video rewarded", ...). Copies share
// one list, so the ad bridge can keep running the list a placement was set up with even if the
// placement's field is later given a new one. Listeners of a destroyed owner are skipped.
class AdEventList {
  public:
    using Id = Core::EventList<>::Id;

    Id Add(std::function<void()> callback, const engine::Object* owner = nullptr) {
        return list->Add(std::move(callback), owner);
    }
    void Remove(Id id) { list->Remove(id); }
    void RemoveOwner(const engine::Object* owner) { list->RemoveOwner(owner); }
    void Invoke() const {
        const auto keep = list;  // a listener may replace the field that holds this handle
        keep->Invoke();
    }
    bool Empty() const { return list->Empty(); }

  private:
    std::shared_ptr<Core::EventList<>> list = std::make_shared<Core::EventList<>>();
};
