#include "engine/backends/web/Page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine::web {

namespace {

PageSize current;

// clang-format off
// The insets as CSS sees them, through an invisible element padded by them.
EM_JS(void, timberfit_safe_area, (double* out), {
    // Kept, as this runs every frame (the computed style is live); found again should the page
    // have lost it.
    let probe = Module.timberfitSafeArea;
    if (!probe || !probe.isConnected) {
        probe = document.getElementById("timberfit-safe-area");
        if (!probe) {
            probe = document.createElement("div");
            probe.id = "timberfit-safe-area";
            probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
                "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) " +
                "env(safe-area-inset-left,0px)";
            document.body.appendChild(probe);
        }
        Module.timberfitSafeArea = probe;
        Module.timberfitSafeAreaStyle = getComputedStyle(probe);
    }
    const style = Module.timberfitSafeAreaStyle;
    const at = out >> 3;
    HEAPF64[at] = parseFloat(style.paddingTop) || 0;
    HEAPF64[at + 1] = parseFloat(style.paddingRight) || 0;
    HEAPF64[at + 2] = parseFloat(style.paddingBottom) || 0;
    HEAPF64[at + 3] = parseFloat(style.paddingLeft) || 0;
});
// The canvas's CSS size and its element's size, 0 when there is no canvas: one call a frame, the
// element kept rather than looked up by its selector each time.
EM_JS(int, timberfit_canvas_sizes, (const char* selector, double* out), {
    let canvas = Module.timberfitCanvas;
    if (!canvas || !canvas.isConnected) {
        canvas = Module.timberfitCanvas = document.querySelector(UTF8ToString(selector));
        if (!canvas) return 0;
    }
    const box = canvas.getBoundingClientRect();
    const at = out >> 3;
    HEAPF64[at] = box.width;
    HEAPF64[at + 1] = box.height;
    HEAPF64[at + 2] = canvas.width;
    HEAPF64[at + 3] = canvas.height;
    return 1;
});
// Whether the page may have changed size since the last call: reading the canvas's box and the
// insets forces the browser to answer from its layout, a cost in every frame, so the page is
// watched instead. A resize of the window or of the visual viewport, a change of the canvas's box
// or of the insets' probe (its padding is the insets), or of the density marks it changed.
EM_JS(int, timberfit_page_changed, (), {
    let watch = Module.timberfitPageWatch;
    if (!watch) {
        watch = Module.timberfitPageWatch = {changed: true, ratio: 0, canvas: null, probe: null, observer: null};
        const mark = () => { watch.changed = true; };
        window.addEventListener("resize", mark);
        window.addEventListener("orientationchange", mark);
        if (window.visualViewport) window.visualViewport.addEventListener("resize", mark);
        if (typeof ResizeObserver === "function") watch.observer = new ResizeObserver(mark);
    }
    // Without the observer nothing says when the elements change: every frame looks.
    if (!watch.observer) return 1;
    const observe = (element, options) => {
        if (!element || !element.isConnected) return null;
        watch.observer.observe(element, options);
        return element;
    };
    const canvas = Module.timberfitCanvas;
    if (!canvas || !canvas.isConnected || canvas !== watch.canvas) {
        watch.canvas = observe(canvas);
        watch.changed = true;
    }
    const probe = Module.timberfitSafeArea;
    if (!probe || !probe.isConnected || probe !== watch.probe) {
        watch.probe = observe(probe, {box: "border-box"});
        watch.changed = true;
    }
    if (window.devicePixelRatio !== watch.ratio) {
        watch.ratio = window.devicePixelRatio;
        watch.changed = true;
    }
    const changed = watch.changed;
    watch.changed = false;
    return changed ? 1 : 0;
});
// clang-format on

// An inset is at most a third of the page's side it eats into: a hostile or broken value never
// leaves the canvas no room.
float Inset(double value, int side) {
    if (!std::isfinite(value) || value <= 0) return 0.0f;
    return float(std::min(value, double(side) / 3.0));
}

}  // namespace

const PageSize& CurrentPageSize() {
    return current;
}

bool FitCanvas() {
    if (!timberfit_page_changed()) return false;
    double sizes[4] = {0, 0, 0, 0};
    if (!timberfit_canvas_sizes(CANVAS, sizes)) return false;
    const double cssW = sizes[0], cssH = sizes[1];
    // A backing store this large is never needed on a phone; it bounds memory on odd screens.
    constexpr int MAX_SIDE = 4096;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, 8.0);
    PageSize next;
    next.cssWidth = std::max(1, int(std::lround(cssW)));
    next.cssHeight = std::max(1, int(std::lround(cssH)));
    next.pixelWidth = std::clamp(int(std::lround(cssW * ratio)), 1, MAX_SIDE);
    next.pixelHeight = std::clamp(int(std::lround(cssH * ratio)), 1, MAX_SIDE);
    double insets[4] = {0, 0, 0, 0};
    timberfit_safe_area(insets);
    next.safeTop = Inset(insets[0], next.cssHeight);
    next.safeRight = Inset(insets[1], next.cssWidth);
    next.safeBottom = Inset(insets[2], next.cssHeight);
    next.safeLeft = Inset(insets[3], next.cssWidth);
    const bool sameInsets = next.safeTop == current.safeTop && next.safeRight == current.safeRight &&
                            next.safeBottom == current.safeBottom && next.safeLeft == current.safeLeft;
    // The element's own size too: a page that starts at the default size still has a canvas of
    // 300 by 150 to size.
    const bool elementFits = sizes[2] == next.pixelWidth && sizes[3] == next.pixelHeight;
    if (elementFits && next.pixelWidth == current.pixelWidth && next.pixelHeight == current.pixelHeight &&
        next.cssWidth == current.cssWidth && next.cssHeight == current.cssHeight && sameInsets)
        return false;
    if (!elementFits) emscripten_set_canvas_element_size(CANVAS, next.pixelWidth, next.pixelHeight);
    current = next;
    return true;
}

}  // namespace engine::web
