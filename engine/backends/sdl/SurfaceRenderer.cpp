#include "engine/backends/sdl/SurfaceRenderer.h"

#include "engine/Log.h"
#include "engine/backends/sdl/PngWriter.h"

namespace engine::sdl {

namespace {

// Changed tiles of a stripe this many columns apart or closer are sent as one rectangle.
constexpr int JOIN_COLUMNS = 64;
// A grown background up to a 1440 by 2560 window is kept as a copy: a busy frame redraws most of
// it, and copying is several times quicker than sampling it again.
constexpr size_t GROWN_COPY_BYTES = size_t(1440) * 2560 * 4 + 1;

// Drawn straight into the surface when its pixels are laid out as 0xAARRGGBB words.
bool NativeLayout(const SDL_Surface* s) {
    return s &&
           (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888);
}

}  // namespace

SurfaceRenderer::SurfaceRenderer(SDL_Window* window_) : window(window_) {
    KeepGrownCopiesUnder(GROWN_COPY_BYTES);
    RefreshViewport();
}

render::Framebuffer SurfaceRenderer::BeginFrame() {
    surface = SDL_GetWindowSurface(window);
    if (!NativeLayout(surface)) {
        log::Error(std::string("window surface: ") + (surface ? "unsupported pixel format" : SDL_GetError()));
        return {};
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

void SurfaceRenderer::EndFrame() {
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Only what changed goes to the window (the whole of it after a resize or an expose).
    ChangedRects(changed, JOIN_COLUMNS);
    if (changed.empty()) return;
    rects.resize(changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        const render::ClipRect& c = changed[i];
        rects[i] = {c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
}

bool SurfaceRenderer::SaveScreenshot(const std::string& path) {
    // The surface still holds the last frame drawn: nothing was drawn over it since.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return false;
    std::string error;
    const bool ok = WritePng(s, path, error);
    if (!ok) log::Error("screenshot: " + error);
    return ok;
}

}  // namespace engine::sdl
