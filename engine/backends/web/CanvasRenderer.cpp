#include "engine/backends/web/CanvasRenderer.h"

#include <emscripten.h>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/backends/web/Page.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(int, timberfit_canvas2d_open, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const context = canvas && canvas.getContext("2d", {alpha: false});
    if (!context) return 0;
    Module.timberfitCanvas2d = context;
    return 1;
});

EM_JS(void, timberfit_canvas2d_put, (const void* rgba, int width, int height, int top, int bottom), {
    const context = Module.timberfitCanvas2d;
    if (!context) return;
    if (context.canvas.width !== width || context.canvas.height !== height) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0, 0, top, width, bottom - top);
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
        shown.assign(pixels.size(), 0xFF000000u);
    }
    return {pixels.data(), width, height, width};
}

void CanvasRenderer::EndFrame() {
    // Only the rows that changed are converted and handed over, each run of them on its own: a
    // piece dragged over a still board touches a few stripes of the picture, the score others.
    ChangedRows(runs);
    // 0xAARRGGBB words are B, G, R, A in memory; the canvas wants R, G, B, A.
    const uint32_t* from = pixels.data();
    uint32_t* to = shown.data();
    for (const auto& [top, bottom] : runs) {
        const size_t first = size_t(top) * size_t(width), end = size_t(bottom) * size_t(width);
        for (size_t i = first; i < end; ++i) {
            const uint32_t p = from[i];
            to[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
        timberfit_canvas2d_put(shown.data(), width, height, top, bottom);
    }
}

bool CanvasRenderer::SaveScreenshot(const std::string& path) {
    if (shown.empty()) return false;
    // RGB, as the desktop's screenshots carry no alpha.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    const auto* bytes = reinterpret_cast<const unsigned char*>(shown.data());
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        rgb[i * 3] = bytes[i * 4];
        rgb[i * 3 + 1] = bytes[i * 4 + 1];
        rgb[i * 3 + 2] = bytes[i * 4 + 2];
    }
    const bool ok = stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
    if (!ok) log::Error("screenshot: cannot write " + path);
    return ok;
}

}  // namespace engine::web
