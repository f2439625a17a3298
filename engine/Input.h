#pragma once

#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

#include <functional>

// Pointer input: the backend queues press, move and release events in canvas coordinates; once a
// frame the engine hit-tests each press against raycast targets from the top of the draw order
// and routes press, drag and release to handlers on the hit node or its nearest ancestors.
// Keys the game answers (the back key) are queued with them and routed in the same order.
namespace engine {

class Node;
class Component;

enum class PointerPhase { Down, Move, Up };

// The keys a game hears: Back is Esc on a keyboard, a browser's or a phone's back.
enum class Key { Back };

struct PointerEvent {
    Vec2 position;       // canvas coordinates of the first touch
    Vec2 pressPosition;  // where the current press began
    Vec2 delta;          // movement since the previous event
    int touchCount = 1;  // fingers on the screen, including this one
    Node* hitNode = nullptr;  // the raycast target under the pointer, if any
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

class Input {
public:
    // Queues an event from the backend; routed at the start of the next frame.
    void Push(PointerPhase phase, Vec2 canvasPosition, int touchCount = 1);
    // Queues a key press from the backend; routed to onKey in order with the pointer events.
    void PushKey(Key key);
    // The game's answer to a key; a key with no answer is dropped.
    std::function<void(Key)> onKey;
    // Routes every queued event (engine hook).
    void Dispatch();
    // Fingers on the screen as of the last routed event (0 when none).
    int TouchCount() const { return touchCount; }
    bool IsPressed() const { return pressed; }
    Vec2 PointerPosition() const { return lastPosition; }
    // The topmost raycast target at a canvas point, or nullptr.
    Node* Raycast(Vec2 canvasPosition) const;
    // Units the pointer must move after a press before a drag begins.
    float dragThreshold = 8.0f;
    void Reset();

private:
    struct Queued {
        PointerPhase phase;
        Vec2 position;
        int touches;
        std::optional<Key> key;  // a key press rather than a pointer event
    };
    void Route(const Queued& q);
    std::vector<Queued> queue;
    std::vector<Queued> routing;
    bool pressed = false;
    bool dragging = false;
    int touchCount = 0;
    Vec2 pressPosition;
    Vec2 lastPosition;
    Ref<Component> pressHandler;
    Ref<Component> clickHandler;
    Ref<Component> dragHandler;
};

}  // namespace engine
