/*
 * Keeps the scene tree: a parent owns its children, a child points back with a bare pointer, and
 * the engine's list owns the roots. A new child, a new parent or a changed active flag leads to
 * RefreshActivation, which settles the cached activeInHierarchy flags and then calls component
 * hooks, and these may call back into the tree. Geometry is not cached: sizes and matrices are
 * worked out on request by climbing the parent chain, so a changed anchor or scale shows in the
 * next query.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"

namespace engine {

Node::Node(std::string name_) : name(std::move(name_)) {}

Node::~Node() = default;

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children[size_t(index)].get();
}

Node* Node::AddChild(std::string childName) {
    children.push_back(std::make_unique<Node>(std::move(childName)));
    Node* child = children.back().get();
    child->parent = this;
    // A new node starts with activeInHierarchy false; this turns it on when the parent is active.
    child->RefreshActivation();
    return child;
}

bool Node::IsChildOf(const Node* ancestor) const {
    // Starts at the parent, so a node is not its own child and a null ancestor gives false.
    for (const Node* n = parent; n; n = n->parent) {
        if (n == ancestor) return true;
    }
    return false;
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent) n = n->parent;
    return n;
}

std::string Node::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == this || (newParent && newParent->IsChildOf(this))) {
        log::Warning("SetParent would make a cycle: " + name);
        return;
    }
    if (newParent == parent && (newParent || isSceneRoot)) return;
    // Taken before the links change, because WorldMatrix climbs through the old parent.
    const Affine world = WorldMatrix();
    std::unique_ptr<Node> self;
    if (parent) {
        auto& siblings = parent->children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else if (isSceneRoot) {
        self = Engine::Get().TakeRoot(this);
    }
    if (!self) return;  // a node that nobody owns cannot move
    parent = nullptr;
    isSceneRoot = false;
    if (newParent) {
        parent = newParent;
        newParent->children.push_back(std::move(self));
    } else {
        Engine::Get().AddRoot(std::move(self));
    }
    if (worldPositionStays) {
        const Affine parentWorld = parent ? parent->WorldMatrix() : Affine{};
        // Solves parentWorld * local = world. Under an unrotated parent at x 100 with scale 2, a
        // node at world x 300 gets local x (300 - 100) / 2 = 100. Anchors and sizeDelta stay as
        // they are, so a stretched node takes its size from the new parent.
        const Affine local = parentWorld.Inverse() * world;
        const Vec2 scale = local.Scale();
        localEulerAngles.z = local.RotationDegrees();
        localScale.x = scale.x;
        localScale.y = scale.y;
        SetLocalPosition({local.tx, local.ty, localZ});
    }
    RefreshActivation();
}

int Node::GetSiblingIndex() const {
    if (!parent) {
        const auto& roots = Engine::Get().Roots();
        for (size_t i = 0; i < roots.size(); ++i) {
            if (roots[i].get() == this) return int(i);
        }
        // 0 also stands for "not in the root list", so it does not prove that the node is the
        // first root.
        return 0;
    }
    for (size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this) return int(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent) return;  // roots are ordered by their canvases
    auto& siblings = parent->children;
    const int from = GetSiblingIndex();
    // The node itself is among the siblings, so the upper bound is at least 0.
    const int to = std::clamp(index, 0, int(siblings.size()) - 1);
    if (from == to) return;
    auto moving = std::move(siblings[size_t(from)]);
    siblings.erase(siblings.begin() + from);
    // The index counts positions after the removal: moving A to 2 in A B C D leaves B C D, then
    // gives B C A D.
    siblings.insert(siblings.begin() + to, std::move(moving));
}

void Node::SetAsLastSibling() {
    if (parent) SetSiblingIndex(int(parent->children.size()) - 1);
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : current->children) {
            // The first live match is final: with two children named A, "A/B" looks for B under
            // the first one only.
            if (c->name == part && !c->IsDestroyPending()) {
                next = c.get();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this node and gives nullptr, not the node itself.
    return const_cast<Node*>(current == this ? nullptr : current);
}

Node* Node::FindDeep(std::string_view childName) const {
    for (const auto& c : children) {
        if (c->name == childName && !c->IsDestroyPending()) return c.get();
        if (Node* found = c->FindDeep(childName)) return found;
    }
    return nullptr;
}

// --- activation ---

bool Node::ParentActive() const {
    // A parentless node counts as active only while it is a scene root, so a detached one stays
    // inactive.
    return parent ? parent->activeInHierarchy : isSceneRoot;
}

void Node::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    RefreshActivation();
}

void Node::CollectSubtree(std::vector<Node*>& out) {
    out.push_back(this);
    for (auto& c : children) c->CollectSubtree(out);
}

void Node::RefreshActivation() {
    // First settle every flag, then run the hooks, so a hook sees a consistent tree.
    // Nothing is called out to while the flags settle, so one scratch stack serves every call.
    thread_local std::vector<Node*> stack;
    stack.assign(1, this);
    // Local, unlike the scratch stack, because a hook can re-enter this method while the list is
    // still being walked.
    std::vector<Node*> changed;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        const bool want = n->activeSelf && n->ParentActive() && !n->IsDestroyPending();
        // A flag that stays the same cannot alter those below it, so that branch is skipped; the
        // starting node's children are looked at regardless.
        if (want == n->activeInHierarchy && n != this) continue;
        if (want != n->activeInHierarchy) changed.push_back(n);
        n->activeInHierarchy = want;
        // Pushed in reverse so that they pop in sibling order: parents get their hooks before
        // their children.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
    // A hook may add components to the node and reallocate its vector, so the loop walks a copy.
    // AttachComponent wakes the added ones itself.
    std::vector<Ref<Component>> snapshot;
    for (Node* n : changed) {
        snapshot.clear();
        snapshot.reserve(n->components.size());
        for (auto& c : n->components) snapshot.emplace_back(c.get());
        for (auto& ref : snapshot) {
            Component* c = ref.Get();
            if (!c || c->IsDestroyPending()) continue;
            // Reads the flag as it is now, since an earlier hook may have flipped it again through
            // a nested call.
            if (n->activeInHierarchy) {
                if (!c->awoken) {
                    // Set before the call, so a nested refresh from inside Awake does not run
                    // Awake twice.
                    c->awoken = true;
                    Engine::Get().RegisterComponent(c);
                    log::Guarded("Awake", [c] { c->Awake(); });
                }
                // Tested anew because Awake may have disabled the component or deactivated the
                // node; enableCalled shows whether a nested call has already run OnEnable.
                if (c->enabled && !c->enableCalled && n->activeInHierarchy && ref) {
                    c->SetEnableCalled(true);
                    log::Guarded("OnEnable", [c] { c->OnEnable(); });
                }
            } else {
                // Rises on deactivation even for a component that is disabled and gets no
                // OnDisable.
                ++c->hostEpoch;
                if (c->enableCalled) {
                    c->SetEnableCalled(false);
                    log::Guarded("OnDisable", [c] { c->OnDisable(); });
                }
            }
        }
    }
}

// The node is linked before any hook runs, so Awake can reach it, but the component's constructor
// cannot. On an inactive node no hook runs here; Awake waits for the RefreshActivation that first
// activates the node.
void Node::AttachComponent(std::unique_ptr<Component> component, uint8_t frameHooks) {
    Component* c = component.get();
    c->node = this;
    c->frameHooks = frameHooks;
    components.push_back(std::move(component));
    if (activeInHierarchy) {
        c->awoken = true;
        Engine::Get().RegisterComponent(c);
        log::Guarded("Awake", [c] { c->Awake(); });
        if (c->enabled && !c->enableCalled && activeInHierarchy) {
            c->SetEnableCalled(true);
            log::Guarded("OnEnable", [c] { c->OnEnable(); });
        }
    }
}

// --- rect and transform ---

Vec2 Node::ParentSize() const {
    return parent ? parent->Size() : Vec2{0, 0};
}

Vec2 Node::Size() const {
    if (!parent) return sizeDelta;
    const Vec2 ps = parent->Size();
    // With a parent 800 wide, anchors 0.25 to 0.75 and sizeDelta 20, the width is 800 * 0.5 + 20 =
    // 420. Equal anchors leave sizeDelta alone as the size.
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void Node::SetSize(Vec2 size) {
    // Zero for a root, so sizeDelta becomes the size itself, matching the root case in Size.
    const Vec2 ps = ParentSize();
    sizeDelta = {size.x - ps.x * (anchorMax.x - anchorMin.x), size.y - ps.y * (anchorMax.y - anchorMin.y)};
}

Vec2 Node::RectMin() const {
    const Vec2 s = Size();
    return {-pivot.x * s.x, -pivot.y * s.y};
}

Vec2 Node::AnchorReference() const {
    if (!parent) return {0, 0};
    const Vec2 ps = parent->Size();
    const Vec2 parentMin = {-parent->pivot.x * ps.x, -parent->pivot.y * ps.y};
    const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {parentMin.x + ax * ps.x, parentMin.y + ay * ps.y};
}

Vec3 Node::LocalPosition() const {
    const Vec2 ref = AnchorReference();
    return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, localZ};
}

void Node::SetLocalPosition(Vec3 position) {
    const Vec2 ref = AnchorReference();
    // Only the offset is stored, so a later change of anchors, pivot or parent size can move the
    // node.
    anchoredPosition = {position.x - ref.x, position.y - ref.y};
    localZ = position.z;
}

Affine Node::LocalMatrix() const {
    return Affine::TRS(LocalPosition().xy(), localEulerAngles.z, {localScale.x, localScale.y});
}

Affine Node::WorldMatrix() const {
    // The parent's matrix stands on the left: a point passes through the local matrix first, then
    // up the chain.
    return parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 Node::Position() const {
    const Affine m = WorldMatrix();
    float z = localZ;
    // The matrix is flat, so depth is summed apart from it, untouched by scale or rotation.
    for (const Node* n = parent; n; n = n->parent) z += n->localZ;
    return {m.tx, m.ty, z};
}

void Node::SetPosition(Vec3 world) {
    const Vec2 local = parent ? parent->InverseTransformPoint(world.xy()) : world.xy();
    float parentZ = 0;
    for (const Node* n = parent; n; n = n->parent) parentZ += n->localZ;
    // With ancestors' depths adding up to 5, a world z of 7 is stored as 2.
    SetLocalPosition({local.x, local.y, world.z - parentZ});
}

float Node::WorldRotationZ() const {
    return WorldMatrix().RotationDegrees();
}

Vec3 Node::EulerAngles() const {
    Vec3 e = localEulerAngles;
    for (const Node* n = parent; n; n = n->parent) {
        // Only z rotation enters the matrices; x and y are plain sums along the chain.
        e.x += n->localEulerAngles.x;
        e.y += n->localEulerAngles.y;
    }
    e.z = WorldRotationZ();
    return e;
}

void Node::SetWorldRotationZ(float degrees) {
    const float parentRotation = parent ? parent->WorldRotationZ() : 0.0f;
    // Under a parent turned by 30 degrees, 90 is stored as 60.
    localEulerAngles.z = degrees - parentRotation;
}

Vec2 Node::LossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (const Node* n = parent; n; n = n->parent) {
        s.x *= n->localScale.x;
        s.y *= n->localScale.y;
    }
    return s;
}

bool Node::ContainsWorldPoint(Vec2 world) const {
    const Affine m = WorldMatrix();
    // A zero scale on an axis flattens the rectangle and leaves no inverse, so nothing hits it.
    if (m.Determinant() == 0.0f) return false;
    const Vec2 local = m.Inverse().Apply(world);
    const Vec2 size = Size();
    const Vec2 min = RectMin();
    // Compared in local space, where the rectangle is upright whatever the rotation. The edges
    // count as inside.
    return local.x >= min.x && local.x <= min.x + size.x && local.y >= min.y && local.y <= min.y + size.y;
}

// --- Component ---

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // Before Awake or on an inactive node only the flag is kept; activation reads it later.
    if (!node || !awoken || !node->activeInHierarchy) return;
    if (value && !enableCalled) {
        SetEnableCalled(true);
        log::Guarded("OnEnable", [this] { OnEnable(); });
    } else if (!value && enableCalled) {
        SetEnableCalled(false);
        log::Guarded("OnDisable", [this] { OnDisable(); });
    }
}

void Component::SetEnableCalled(bool value) {
    enableCalled = value;
    // The engine hears of each change before OnEnable or OnDisable runs.
    Engine::Get().TrackFrameHooks(this);
}

bool Component::IsActiveAndEnabled() const {
    // Does not look at enableCalled, so it can already be true inside Awake, before OnEnable.
    return enabled && awoken && node && node->activeInHierarchy && !IsDestroyPending();
}

}  // namespace engine
