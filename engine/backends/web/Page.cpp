#include "engine/backends/web/Page.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine::web {

namespace {
PageSize current;
}

const PageSize& CurrentPageSize() {
    return current;
}

bool FitCanvas() {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size(CANVAS, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    // A backing store this large is never needed on a phone; it bounds memory on odd screens.
    constexpr int MAX_SIDE = 4096;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, 8.0);
    PageSize next;
    next.cssWidth = std::max(1, int(std::lround(cssW)));
    next.cssHeight = std::max(1, int(std::lround(cssH)));
    next.pixelWidth = std::clamp(int(std::lround(cssW * ratio)), 1, MAX_SIDE);
    next.pixelHeight = std::clamp(int(std::lround(cssH * ratio)), 1, MAX_SIDE);
    // The element's own size too: a page that starts at the default size still has a canvas of
    // 300 by 150 to size.
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(CANVAS, &w, &h);
    const bool elementFits = w == next.pixelWidth && h == next.pixelHeight;
    if (elementFits && next.pixelWidth == current.pixelWidth && next.pixelHeight == current.pixelHeight &&
        next.cssWidth == current.cssWidth && next.cssHeight == current.cssHeight)
        return false;
    if (!elementFits) emscripten_set_canvas_element_size(CANVAS, next.pixelWidth, next.pixelHeight);
    current = next;
    return true;
}

}  // namespace engine::web
