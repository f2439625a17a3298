#pragma once

#include <cstdint>
#include <optional>

#include "engine/Input.h"
#include "engine/Math.h"

// A window's mouse and fingers made into the engine's one pointer, as every backend with a real
// window feeds it (points already in canvas coordinates): the mouse or the first finger down
// drives it, and while one does the other is not heard; other fingers only count until all are
// up. A finger's press waits for Flush at the end of its batch of events, so fingers that land
// together press as one with several.
namespace engine {

class PointerRouter {
  public:
    // The mouse's left button: its press (the backend refuses one while fingers are down), and
    // its moves and release, heard only while it is held.
    void MouseDown(Input& input, Vec2 at);
    void MouseMove(Input& input, Vec2 at);
    void MouseUp(Input& input, Vec2 at);
    bool MouseHeld() const { return mouseDown; }

    // A finger by the window's id for it. FingerDown answers whether it begins a press.
    bool FingerDown(Input& input, int64_t id, Vec2 at);
    void FingerMove(Input& input, int64_t id, Vec2 at);
    void FingerUp(Input& input, int64_t id, Vec2 at);
    // Fingers on the screen, and whether one drives the pointer.
    int FingersDown() const { return fingersDown; }
    bool FingerHeld() const { return primaryFinger.has_value(); }

    // Sends the press waiting for the end of its batch of events.
    void Flush(Input& input);
    // Ends the press the window will hear no release of (focus lost, the app sent away), a held
    // mouse's at mouseAt.
    void Release(Input& input, Vec2 mouseAt);

  private:
    bool mouseDown = false;
    std::optional<int64_t> primaryFinger;
    Vec2 primaryPosition;
    Vec2 pressPosition;
    bool pressPending = false;
    int fingersDown = 0;
};

}  // namespace engine
