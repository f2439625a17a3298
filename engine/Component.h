#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/Object.h"

// The base of every behaviour attached to a node. Hooks run in the order of component-based 2D
// engines: Awake when the node is first active in the hierarchy, OnEnable, Start once before the
// first Update, Update, LateUpdate, OnDisable, OnDestroy; plus the application's pause, focus and
// quit notifications.
namespace engine {

class Node;

class Component : public Object {
public:
    ~Component() override = default;

    // The node this component is attached to; set before Awake, valid while the component is alive.
    Node* node = nullptr;

    bool IsEnabled() const { return enabled; }
    // Enables or disables this component; runs OnEnable/OnDisable when the node is active.
    void SetEnabled(bool value);
    // Enabled, awake and on a node that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Convenience lookups on the owning node.
    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Tasks scheduled on this component as host are dropped when this changes (deactivation).
    uint32_t HostEpoch() const { return hostEpoch; }

    // What drawing and hit testing make of this component, set by the UI classes, so a frame
    // needs no type test per component.
    enum class DrawRole : uint8_t { None, Group, Image, RawImage, Text, Button };
    DrawRole GetDrawRole() const { return drawRole; }
    bool IsGraphic() const { return isGraphic; }

protected:
    DrawRole drawRole = DrawRole::None;
    bool isGraphic = false;

private:
    friend class Node;
    friend class Engine;

    // The per-frame hooks a class overrides, known when it is added, so the frame passes only the
    // components that have work in them.
    enum : uint8_t { UPDATES = 1, LATE_UPDATES = 2 };
    template <class T>
    static constexpr uint8_t FrameHooksOf() {
        uint8_t hooks = 0;
        // Not nameable here (private, overloaded): taken to be overridden.
        if constexpr (requires { &T::Update; }) {
            if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= UPDATES;
        } else {
            hooks |= UPDATES;
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) hooks |= LATE_UPDATES;
        } else {
            hooks |= LATE_UPDATES;
        }
        return hooks;
    }
    // Sets enableCalled and keeps the engine's frame lists in step with it.
    void SetEnableCalled(bool value);

    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // OnEnable ran without a matching OnDisable yet
    uint8_t frameHooks = UPDATES | LATE_UPDATES;
    bool inStarting = false;  // in the engine's list of components whose Start is due
    bool inUpdating = false;  // in the engine's list of components with frame hooks
    uint32_t hostEpoch = 0;
    int liveIndex = -1;    // slot in the engine's list of awake components
    uint64_t order = 0;    // when it awoke: the frame lists keep this order
};

}  // namespace engine

// Component::GetComponent is defined with Node; including it here lets a file that knows only
// Component call it without a link error.
#include "engine/Node.h"
