/*
 * Merges mouse and finger events into one stream of Down, Move and Up, each with a finger count.
 * While the mouse is held, fingers are ignored. The first finger's Down is held back until Flush,
 * its own move or its release sends it.
 */
#include "engine/PointerRouter.h"

#include <algorithm>

namespace engine {

void PointerRouter::MouseDown(Input& input, Vec2 at) {
    mouseDown = true;
    input.Push(PointerPhase::Down, at, 1);
}

void PointerRouter::MouseMove(Input& input, Vec2 at) {
    if (mouseDown) input.Push(PointerPhase::Move, at, 1);
}

void PointerRouter::MouseUp(Input& input, Vec2 at) {
    if (!mouseDown) return;
    mouseDown = false;
    input.Push(PointerPhase::Up, at, 1);
}

bool PointerRouter::FingerDown(Input& input, int64_t id, Vec2 at) {
    if (mouseDown) return false;
    ++fingersDown;
    // If the primary lifts while another finger stays, the next finger makes the count 2 and
    // starts no press.
    if (!primaryFinger && fingersDown == 1) {
        primaryFinger = id;
        primaryPosition = pressPosition = at;
        pressPending = true;
        return true;
    }
    // The position is unchanged; this Move only reports the new count.
    if (primaryFinger && !pressPending) input.Push(PointerPhase::Move, primaryPosition, fingersDown);
    return false;
}

void PointerRouter::FingerMove(Input& input, int64_t id, Vec2 at) {
    if (mouseDown || primaryFinger != id) return;
    // The waiting Down must go out before its Move.
    Flush(input);
    primaryPosition = at;
    input.Push(PointerPhase::Move, at, std::max(1, fingersDown));
}

void PointerRouter::FingerUp(Input& input, int64_t id, Vec2 at) {
    if (mouseDown) return;
    const bool primary = primaryFinger == id;
    if (primary) Flush(input);
    // Counted before the decrement: a primary lifting from two fingers reports 2.
    const int touching = std::max(1, fingersDown);
    fingersDown = std::max(0, fingersDown - 1);
    if (primary) {
        input.Push(PointerPhase::Up, at, touching);
        primaryFinger.reset();
    } else if (primaryFinger && !pressPending) {
        input.Push(PointerPhase::Move, primaryPosition, std::max(1, fingersDown));
    }
}

void PointerRouter::Flush(Input& input) {
    if (!pressPending) return;
    pressPending = false;
    input.Push(PointerPhase::Down, pressPosition, std::max(1, fingersDown));
}

void PointerRouter::Release(Input& input, Vec2 mouseAt) {
    // A press must not outlive the window's attention: its release would never come and the
    // piece stay held.
    if (mouseDown) {
        input.Push(PointerPhase::Up, mouseAt, 1);
        mouseDown = false;
    }
    if (primaryFinger) {
        // An unsent press is dropped, since its Up would have no Down.
        if (!pressPending) input.Push(PointerPhase::Up, primaryPosition, 1);
        pressPending = false;
        primaryFinger.reset();
    }
    fingersDown = 0;
}

}  // namespace engine
