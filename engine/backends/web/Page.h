#pragma once

// The page's canvas element: it fills the page, and its backing store has a pixel for each device
// pixel, so text and wood are sharp on a phone. The 1080 by 1920 canvas of the game is letterboxed
// into it by the renderer's viewport.
namespace engine::web {

// The canvas element the game draws into and listens to.
inline constexpr const char* CANVAS = "#canvas";

struct PageSize {
    int pixelWidth = 1080;  // backing store, in device pixels
    int pixelHeight = 1920;
    int cssWidth = 1080;  // the element, in CSS pixels (what pointer events report)
    int cssHeight = 1920;
    // The screen's safe-area insets (a notch, rounded corners, the home indicator), CSS pixels:
    // the page's env(safe-area-inset-*), which viewport-fit=cover makes non-zero on such phones.
    float safeTop = 0, safeRight = 0, safeBottom = 0, safeLeft = 0;
};

// The size the page was last fitted to (what renderers draw at).
const PageSize& CurrentPageSize();
// Sizes the backing store to the element's CSS size times devicePixelRatio and reads the safe
// area; true when either changed (a new backing store holds nothing: the next frame must be drawn
// whole).
bool FitCanvas();

}  // namespace engine::web
