#pragma once

#include <cstdint>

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
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // OnEnable ran without a matching OnDisable yet
    uint32_t hostEpoch = 0;
    int liveIndex = -1;  // slot in the engine's update list
};

}  // namespace engine

// Component::GetComponent is defined with Node; including it here lets a file that knows only
// Component call it without a link error.
#include "engine/Node.h"
