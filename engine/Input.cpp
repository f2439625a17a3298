/*
 * Buffers pointer and key events and later replays them in arrival order, turning raw presses,
 * moves and releases into down, up, click and drag calls on components. Dispatch hands keys to
 * onKey and pointers to Route. A Down hit-tests the tree and fixes the three handler references
 * for the gesture; Move and Up work from those references, checking through Live before a call
 * that the component can still take it.
 */
#include "engine/Input.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"

namespace engine {

namespace {

// A handler that was deactivated or destroyed since the press hears nothing more of the gesture.
template <class Handler>
Handler* Live(const Ref<Component>& ref) {
    Component* c = ref.Get();
    return c && c->IsActiveAndEnabled() ? dynamic_cast<Handler*>(c) : nullptr;
}

template <class Handler>
Component* FindHandler(Node* from) {
    for (Node* n = from; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return c.get();
        }
    }
    return nullptr;
}

// An enabled group with blocksRaycasts off hides its whole subtree, because RaycastNode returns
// before reaching the children.
bool BlocksRaycasts(const Node& node) {
    for (const auto& c : node.Components()) {
        if (c->GetDrawRole() == Component::DrawRole::Group && c->IsEnabled() &&
            !static_cast<CanvasGroup*>(c.get())->blocksRaycasts)
            return false;
    }
    return true;
}

// Walks parent first, then children in order, each match overwriting `hit`: if a panel and two
// overlapping children contain the point, the second child remains. A child sticking out of its
// parent can still be hit.
void RaycastNode(Node& node, Vec2 point, Node*& hit) {
    if (!node.ActiveInHierarchy() || node.IsDestroyPending() || !BlocksRaycasts(node)) return;
    for (const auto& c : node.Components()) {
        if (!c->IsGraphic()) continue;
        auto* graphic = static_cast<Graphic*>(c.get());
        if (graphic->IsEnabled() && graphic->raycastTarget && node.ContainsWorldPoint(point)) {
            hit = &node;
            break;
        }
    }
    for (const auto& child : node.Children()) RaycastNode(*child, point, hit);
}

}  // namespace

void Input::Push(PointerPhase phase, Vec2 canvasPosition, int touches) {
    queue.push_back({phase, canvasPosition, touches < 1 ? 1 : touches, std::nullopt});
}

// The phase and position are only filler: Dispatch tests `key` first and does not route such an
// entry as a pointer.
void Input::PushKey(Key key) { queue.push_back({PointerPhase::Move, lastPosition, 1, key}); }

Node* Input::Raycast(Vec2 canvasPosition) const {
    Node* hit = nullptr;  // the last hit in draw order is the topmost
    for (Node* root : Engine::Get().RootsInDrawOrder()) RaycastNode(*root, canvasPosition, hit);
    return hit;
}

void Input::Dispatch() {
    // Handlers may push events while the loop runs; those land in `queue` and wait for the next
    // Dispatch, leaving the iterated vector alone.
    routing.swap(queue);
    queue.clear();
    for (const auto& q : routing) {
        if (q.key) {
            if (onKey) log::Guarded("key handler", [&] { onKey(*q.key); });
        } else {
            log::Guarded("pointer handler", [&] { Route(q); });
        }
    }
    routing.clear();
}

// Forgets the gesture without telling its handlers: no up, click or end of drag is sent.
void Input::Reset() {
    queue.clear();
    pressed = dragging = false;
    touchCount = 0;
    pressHandler.Reset();
    clickHandler.Reset();
    dragHandler.Reset();
}

void Input::Route(const Queued& q) {
    PointerEvent event;
    event.position = q.position;
    event.pressPosition = pressPosition;
    event.delta = q.position - lastPosition;
    event.touchCount = q.touches;
    lastPosition = q.position;
    switch (q.phase) {
        case PointerPhase::Down: {
            // A new press while one is held (another finger): the held gesture ends without a
            // click, so nothing stays lifted waiting for a release that will never come.
            if (pressed) {
                if (auto* h = Live<IPointerUpHandler>(pressHandler)) h->OnPointerUp(event);
                if (auto* end = dragging ? Live<IEndDragHandler>(dragHandler) : nullptr) end->OnEndDrag(event);
            }
            touchCount = q.touches;
            pressed = true;
            dragging = false;
            pressPosition = q.position;
            event.pressPosition = q.position;
            event.hitNode = Raycast(q.position);
            Component* down = FindHandler<IPointerDownHandler>(event.hitNode);
            clickHandler = FindHandler<IPointerClickHandler>(event.hitNode);
            dragHandler = FindHandler<IDragHandler>(event.hitNode);
            // With no down handler the click component stands in, so it still gets OnPointerUp if
            // it implements that.
            pressHandler = down ? Ref<Component>(down) : clickHandler;
            if (auto* h = dynamic_cast<IPointerDownHandler*>(down)) h->OnPointerDown(event);
            break;
        }
        case PointerPhase::Move: {
            touchCount = pressed ? q.touches : 0;
            if (!pressed) break;
            if (!Live<IDragHandler>(dragHandler)) break;
            // With a threshold of 8, moving from (0, 0) to (6, 5) is about 7.8 and starts nothing;
            // (6, 6) is about 8.5 and does. Once begun, the drag goes on even if the pointer
            // returns.
            if (!dragging && Vec2::Distance(q.position, pressPosition) >= dragThreshold) {
                dragging = true;
                if (auto* begin = Live<IBeginDragHandler>(dragHandler)) begin->OnBeginDrag(event);
            }
            if (dragging) {
                // Looked up again, as OnBeginDrag may have deactivated or destroyed the component.
                if (auto* h = Live<IDragHandler>(dragHandler)) h->OnDrag(event);
            }
            break;
        }
        case PointerPhase::Up: {
            if (!pressed) break;
            event.hitNode = Raycast(q.position);
            if (auto* h = Live<IPointerUpHandler>(pressHandler)) h->OnPointerUp(event);
            auto* click = Live<IPointerClickHandler>(clickHandler);
            // Press and release may hit different nodes as long as both lead up to the same click
            // component. A drag in between does not cancel the click.
            if (click && FindHandler<IPointerClickHandler>(event.hitNode) == clickHandler.Get()) click->OnPointerClick(event);
            if (dragging) {
                if (auto* end = Live<IEndDragHandler>(dragHandler)) end->OnEndDrag(event);
            }
            pressed = dragging = false;
            touchCount = q.touches > 1 ? q.touches - 1 : 0;
            pressHandler.Reset();
            clickHandler.Reset();
            dragHandler.Reset();
            break;
        }
    }
}

}  // namespace engine
