#include "engine/backends/web/CanvasRenderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/backends/web/Page.h"

namespace engine::web {

namespace {

// The rows converted and handed over at once.
constexpr size_t BAND_BYTES = 256 * 1024;
// Changed tiles of a stripe this many columns apart or closer are handed over as one rectangle.
constexpr int JOIN_COLUMNS = 128;

uint32_t ToRgba(uint32_t p) {
    return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

// ToRgba of `n` pixels, two at a time in a 64-bit word (the page's wasm has no SIMD).
void ToRgba(const uint32_t* from, uint32_t* to, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t p;
        std::memcpy(&p, from + i, 8);
        p = 0xFF000000FF000000ull | (p & 0x0000FF000000FF00ull) | ((p >> 16) & 0x000000FF000000FFull) |
            ((p & 0x000000FF000000FFull) << 16);
        std::memcpy(to + i, &p, 8);
    }
    if (i < n) to[i] = ToRgba(from[i]);
}

// clang-format off
EM_JS(int, timberfit_canvas2d_open, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const context = canvas && canvas.getContext("2d", {alpha: false});
    if (!context) return 0;
    Module.timberfitCanvas2d = context;
    return 1;
});

// A rectangle of RGBA bytes `w` by `h`, put at (x, y) of a canvas `width` by `height`.
EM_JS(void, timberfit_canvas2d_put, (const void* rgba, int width, int height, int x, int y, int w, int h), {
    const context = Module.timberfitCanvas2d;
    if (!context) return;
    if (context.canvas.width !== width || context.canvas.height !== height) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    context.putImageData(new ImageData(bytes, w, h), x, y);
});
// clang-format on

}  // namespace

std::unique_ptr<CanvasRenderer> CanvasRenderer::Create(const char* canvasSelector) {
    if (!timberfit_canvas2d_open(canvasSelector)) return nullptr;
    std::unique_ptr<CanvasRenderer> renderer(new CanvasRenderer());
    renderer->RefreshViewport();
    return renderer;
}

void CanvasRenderer::OutputSize(int& w, int& h) const {
    w = CurrentPageSize().pixelWidth;
    h = CurrentPageSize().pixelHeight;
}

void CanvasRenderer::PointSize(int& w, int& h) const {
    w = CurrentPageSize().cssWidth;
    h = CurrentPageSize().cssHeight;
}

render::Framebuffer CanvasRenderer::BeginFrame() {
    const PageSize& page = CurrentPageSize();
    if (page.pixelWidth != width || page.pixelHeight != height) {
        width = page.pixelWidth;
        height = page.pixelHeight;
        // New storage: the renderer sees a new address and draws every stripe.
        pixels = std::vector<uint32_t>(size_t(width) * size_t(height));
    }
    return {pixels.data(), width, height, width};
}

void CanvasRenderer::EndFrame() {
    // Only the rectangles that changed are converted and handed over: a piece dragged over a still
    // board touches a few tiles of the picture, the score others. Each hand-over has its cost, so
    // changes close together in a band of rows go as one.
    ChangedRects(rects, JOIN_COLUMNS);
    // 0xAARRGGBB words are B, G, R, A in memory; the canvas wants R, G, B, A. A few rows at a
    // time, through a small buffer rather than a second picture of the whole canvas.
    for (const render::ClipRect& r : rects) {
        const int w = r.x1 - r.x0;
        const int band = std::max(1, int(BAND_BYTES / (size_t(w) * sizeof(uint32_t))));
        for (int row = r.y0; row < r.y1; row += band) {
            const int rows = std::min(band, r.y1 - row);
            staging.resize(size_t(rows) * size_t(w));
            uint32_t* to = staging.data();
            for (int y = row; y < row + rows; ++y, to += w) {
                const uint32_t* from = pixels.data() + size_t(y) * size_t(width) + size_t(r.x0);
                ToRgba(from, to, w);
            }
            timberfit_canvas2d_put(staging.data(), width, height, r.x0, row, w, rows);
        }
    }
}

bool CanvasRenderer::SaveScreenshot(const std::string& path) {
    if (pixels.empty()) return false;
    // RGB, as the desktop's screenshots carry no alpha.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        const uint32_t p = pixels[i];
        rgb[i * 3] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    const bool ok = stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
    if (!ok) log::Error("screenshot: cannot write " + path);
    return ok;
}

}  // namespace engine::web
