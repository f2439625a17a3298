#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

// A rectangle in the scene tree: name, activation, ordered children (sibling order is draw order),
// components, and a rect transform (anchors, pivot, anchored position, size delta, scale, Euler
// rotation). World space is the canvas: units of the UI canvas, origin at its centre, y up.
namespace engine {

class Engine;

class Node : public Object {
public:
    explicit Node(std::string name_);
    ~Node() override;

    std::string name;

    // Rect transform. The node's rectangle in its parent: the anchor box spans
    // lerp(anchorMin, anchorMax) of the parent's rectangle; size = anchor box size + sizeDelta;
    // the pivot sits at anchor box point `pivot`, offset by anchoredPosition.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    float localZ = 0.0f;
    Vec3 localScale{1.0f, 1.0f, 1.0f};
    Vec3 localEulerAngles{0.0f, 0.0f, 0.0f};

    // --- hierarchy ---
    Node* Parent() const { return parent; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Node* GetChild(int index) const;
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    // Creates an empty node as the last child of this one.
    Node* AddChild(std::string childName);
    // Moves this node under newParent (nullptr: a root of the scene). With worldPositionStays the
    // world position, rotation and scale are kept (as far as an affine transform allows).
    void SetParent(Node* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by relative path ("A/B/C"), direct children first at each step.
    Node* Find(std::string_view path) const;
    // Finds the first descendant (depth first, including inactive ones) with this name.
    Node* FindDeep(std::string_view childName) const;
    // The root of this node's tree.
    Node* Root();
    bool IsChildOf(const Node* ancestor) const;
    // "Canvas/Board/Wood_3_7": names from the root down.
    std::string Path() const;

    // --- activation ---
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // --- components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // --- rect and transform ---
    // The rectangle's size from anchors, parent size and sizeDelta.
    Vec2 Size() const;
    // Sets the size with the current anchors (adjusting sizeDelta).
    void SetSize(Vec2 size);
    void SetSize(float width, float height) { SetSize({width, height}); }
    // The rectangle in local coordinates (relative to the pivot): min corner and size.
    Vec2 RectMin() const;
    // Position of the pivot in the parent's local coordinates.
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 position);
    // World (canvas) position of the pivot.
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float RotationZ() const { return localEulerAngles.z; }
    // World rotation about the axis out of the screen, in degrees.
    float WorldRotationZ() const;
    Vec3 EulerAngles() const;
    void SetWorldRotationZ(float degrees);
    // Scale of this node in world space (product along the chain).
    Vec2 LossyScale() const;
    Affine LocalMatrix() const;
    Affine WorldMatrix() const;
    Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    // True when the world point lies inside this node's rectangle.
    bool ContainsWorldPoint(Vec2 world) const;

    bool dontDestroyOnLoad = false;

private:
    friend class Engine;
    friend class Component;

    void AttachComponent(std::unique_ptr<Component> component, uint8_t frameHooks);
    // Recomputes activeInHierarchy below this node and runs Awake/OnEnable/OnDisable as needed.
    void RefreshActivation();
    void CollectSubtree(std::vector<Node*>& out);
    bool ParentActive() const;
    Vec2 ParentSize() const;
    Vec2 AnchorReference() const;

    Node* parent = nullptr;
    bool isSceneRoot = false;  // owned by the engine's root list
    bool activeSelf = true;
    bool activeInHierarchy = false;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;
};

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component), Component::FrameHooksOf<T>());
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : components) {
        if (c->IsDestroyPending()) continue;
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const Node*> stack{this};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!includeInactive && !n->activeInHierarchy) continue;
        for (const auto& c : n->components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyPending()) out.push_back(typed);
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent) {
        if (T* found = n->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return node ? node->GetComponent<T>() : nullptr;
}

}  // namespace engine
