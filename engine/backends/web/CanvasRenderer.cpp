#include "engine/backends/web/CanvasRenderer.h"

#include <emscripten.h>

#include <algorithm>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/backends/web/Page.h"

namespace engine::web {

namespace {

// The rows converted and handed over at once.
constexpr size_t BAND_BYTES = 256 * 1024;

uint32_t ToRgba(uint32_t p) {
    return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

// clang-format off
EM_JS(int, timberfit_canvas2d_open, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const context = canvas && canvas.getContext("2d", {alpha: false});
    if (!context) return 0;
    Module.timberfitCanvas2d = context;
    return 1;
});

// `rows` rows of RGBA bytes, put at row `top` of a canvas `width` by `height`.
EM_JS(void, timberfit_canvas2d_put, (const void* rgba, int width, int height, int top, int rows), {
    const context = Module.timberfitCanvas2d;
    if (!context) return;
    if (context.canvas.width !== width || context.canvas.height !== height) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * rows * 4);
    context.putImageData(new ImageData(bytes, width, rows), 0, top);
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
    // Only the rows that changed are converted and handed over, each run of them on its own: a
    // piece dragged over a still board touches a few stripes of the picture, the score others.
    ChangedRows(runs);
    // 0xAARRGGBB words are B, G, R, A in memory; the canvas wants R, G, B, A. A few rows at a
    // time, through a small buffer rather than a second picture of the whole canvas.
    const int band = std::max(1, int(BAND_BYTES / (size_t(width) * sizeof(uint32_t))));
    for (const auto& [top, bottom] : runs) {
        for (int row = top; row < bottom; row += band) {
            const int rows = std::min(band, bottom - row);
            const size_t count = size_t(rows) * size_t(width);
            staging.resize(count);
            const uint32_t* from = pixels.data() + size_t(row) * size_t(width);
            for (size_t i = 0; i < count; ++i) staging[i] = ToRgba(from[i]);
            timberfit_canvas2d_put(staging.data(), width, height, row, rows);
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
