#include "engine/backends/web/CanvasRenderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/backends/web/Page.h"
#include "engine/render/SoftwareRenderer.h"

namespace engine::web {

namespace {

// The rows converted and handed over at once.
constexpr size_t BAND_BYTES = 256 * 1024;
// Changed tiles of a stripe this many columns apart or closer are handed over as one rectangle.
constexpr int JOIN_COLUMNS = 128;
// Drawing time a frame may take, milliseconds: what is left of a phone's frame of 4 ms once the
// game has moved.
constexpr double BUDGET_MS = 2.5;
// The coarse picture has about this many pixels: a phone's screen at three device pixels a CSS
// pixel goes six across to one, two CSS pixels. Fewer would hardly be sooner: what is left of a
// six-line clear's frame there is the quads' own cost, not their pixels'.
constexpr double COARSE_PIXELS = 84.0 * 1024.0;
constexpr int MAX_DIVISOR = 6;
// Frames that drew fewer sharp tiles tell more of the frame's fixed cost than of a tile's.
constexpr size_t TILES_LEARNT_FROM = 32;
// The part of the screen's tiles always drawn sharp when they change.
constexpr size_t SMALL_SHARE = 48;
// Frames of the coarse picture (two seconds at 60 a second) after which the sharp one is drawn
// behind it even while much moves.
constexpr int COARSE_FRAMES_AT_MOST = 120;
// Resampled copies made a frame: a board cell and a half of the sharp picture, about as many of
// the coarse (whose copies of growing and shrinking pictures hardly outlive a frame).
constexpr size_t SHARP_RESAMPLED_PIXELS = 20u << 10, COARSE_RESAMPLED_PIXELS = 8u << 10;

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
// The 2D contexts drawn into: 0 the page's canvas, 1 the coarse one laid over it (made here, with
// the page's style for #canvas-coarse).
EM_JS(int, timberfit_canvas2d_open, (const char* selector, int over), {
    let canvas = document.querySelector(UTF8ToString(selector));
    if (canvas && over) {
        const under = canvas;
        canvas = document.createElement("canvas");
        canvas.id = "canvas-coarse";
        canvas.setAttribute("aria-hidden", "true");
        under.after(canvas);
    }
    const context = canvas && canvas.getContext("2d", {alpha: false});
    if (!context) return 0;
    Module.timberfitCanvas2d = Module.timberfitCanvas2d || [];
    Module.timberfitCanvas2d[over ? 1 : 0] = context;
    return 1;
});

EM_JS(void, timberfit_canvas2d_size, (int index, int width, int height), {
    const context = Module.timberfitCanvas2d && Module.timberfitCanvas2d[index];
    if (!context) return;
    context.canvas.width = width;
    context.canvas.height = height;
});

EM_JS(void, timberfit_canvas2d_show, (int index, int shown), {
    const context = Module.timberfitCanvas2d && Module.timberfitCanvas2d[index];
    if (context) context.canvas.style.visibility = shown ? "visible" : "hidden";
});

// A rectangle of RGBA bytes `w` by `h`, put at (x, y) of a canvas `width` by `height`.
EM_JS(void, timberfit_canvas2d_put, (int index, const void* rgba, int width, int height, int x, int y, int w, int h), {
    const context = Module.timberfitCanvas2d && Module.timberfitCanvas2d[index];
    if (!context) return;
    if (context.canvas.width !== width || context.canvas.height !== height) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    context.putImageData(new ImageData(bytes, w, h), x, y);
});
// clang-format on

// Sharp pixels across a coarse one: about COARSE_PIXELS of them in the page.
int CoarseDivisor() {
    const PageSize& page = CurrentPageSize();
    const double pixels = double(page.pixelWidth) * double(page.pixelHeight);
    return std::clamp(int(std::ceil(std::sqrt(pixels / COARSE_PIXELS))), 2, MAX_DIVISOR);
}

}  // namespace

// One canvas and the rasteriser drawing it: the page's own at its device pixels, or the coarse one
// at CoarseDivisor() of them across.
class CanvasRenderer::Layer : public render::SoftwareRenderer {
  public:
    Layer(const CanvasRenderer& owner, int context) : owner(owner), context(context) {
        ResampleAtMostPerFrame(context == 0 ? SHARP_RESAMPLED_PIXELS : COARSE_RESAMPLED_PIXELS);
        drawsInPart = context == 0;
    }

    bool SaveScreenshot(const std::string& path) override {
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

  protected:
    render::Framebuffer BeginFrame() override {
        int w = 0, h = 0;
        OutputSize(w, h);
        if (w != width || h != height) {
            width = w;
            height = h;
            // New storage: the renderer sees a new address and draws every stripe.
            pixels = std::vector<uint32_t>(size_t(width) * size_t(height));
            if (context != 0) timberfit_canvas2d_size(context, width, height);
        }
        return {pixels.data(), width, height, width};
    }

    void EndFrame() override {
        // Only the rectangles that changed are converted and handed over: a piece dragged over a
        // still board touches a few tiles of the picture, the score others. Each hand-over has its
        // cost, so changes close together in a band of rows go as one.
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
                timberfit_canvas2d_put(context, staging.data(), width, height, r.x0, row, w, rows);
            }
        }
    }

    size_t TilesToDraw(size_t changed) override { return owner.SharpTiles(changed); }

    void OutputSize(int& w, int& h) const override {
        const int d = context == 0 ? 1 : CoarseDivisor();
        w = (CurrentPageSize().pixelWidth + d - 1) / d;
        h = (CurrentPageSize().pixelHeight + d - 1) / d;
    }

    void PointSize(int& w, int& h) const override {
        w = CurrentPageSize().cssWidth;
        h = CurrentPageSize().cssHeight;
    }

  private:
    const CanvasRenderer& owner;
    const int context;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, what the rasteriser draws
    std::vector<uint32_t> staging;  // a band of it as RGBA bytes, what the canvas takes
    std::vector<render::ClipRect> rects;  // what changed this frame
    int width = 0, height = 0;
};

CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

std::unique_ptr<CanvasRenderer> CanvasRenderer::Create(const char* canvasSelector) {
    if (!timberfit_canvas2d_open(canvasSelector, 0)) return nullptr;
    std::unique_ptr<CanvasRenderer> renderer(new CanvasRenderer());
    CanvasRenderer& r = *renderer;
    r.sharp = std::make_unique<Layer>(r, 0);
    // Without a second canvas every frame is drawn sharp, however long it takes.
    if (timberfit_canvas2d_open(canvasSelector, 1)) {
        r.coarse = std::make_unique<Layer>(r, 1);
    }
    r.RefreshViewport();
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

size_t CanvasRenderer::SharpTiles(size_t changed) const {
    if (sharpLimit == Limit::All || sharpMsPerTile <= 0) return changed;
    const double left = BUDGET_MS - (emscripten_get_now() - frameStart);
    // A small part of the screen is drawn sharp however long it takes (a device slower than the
    // time, a busy moment): what moves a little on a still screen stays sharp, and the sharp
    // picture drawn in parts gains on it and is shown in the end.
    const size_t within = std::max(left <= 0 ? 0 : size_t(left / sharpMsPerTile), sharp->Tiles() / SMALL_SHARE);
    if (sharpLimit == Limit::AllOrNone) return changed <= within ? changed : 0;
    return std::min(changed, within);
}

void CanvasRenderer::DrawSharp(const std::vector<DrawQuad>& frame, Color clear, Limit limit) {
    sharpLimit = limit;
    const double before = emscripten_get_now();
    sharp->Render(frame, clear);
    const size_t tiles = sharp->TilesDrawn();
    if (tiles < TILES_LEARNT_FROM) return;
    const double perTile = (emscripten_get_now() - before) / double(tiles);
    sharpMsPerTile = sharpMsPerTile <= 0 ? perTile : 0.75 * sharpMsPerTile + 0.25 * perTile;
}

void CanvasRenderer::ShowCoarse(bool shown) {
    if (shown == coarseShown) return;
    coarseShown = shown;
    coarseFrames = 0;
    timberfit_canvas2d_show(1, shown ? 1 : 0);
}

void CanvasRenderer::DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) {
    frameStart = emscripten_get_now();
    // The layers fit the canvas as this renderer does: the same safe area, in CSS pixels.
    const float k = viewport.pointsToPixels > 0 ? 1.0f / viewport.pointsToPixels : 1.0f;
    const float insetX = viewport.marginX * k, insetY = viewport.marginY * k;
    for (Layer* layer : {sharp.get(), coarse.get()}) {
        if (!layer) continue;
        layer->barColor = barColor;
        layer->SetSafeArea(insetY, insetX, insetY, insetX);
        if (RedrawAll()) layer->Invalidate();
    }
    if (!coarse) {
        DrawSharp(frame, clear, Limit::All);
        return;
    }
    bool sharpDrawn = false;
    if (!coarseShown) {
        DrawSharp(frame, clear, Limit::AllOrNone);
        if (sharp->TilesPending() == 0) return;
        sharpDrawn = true;
        ShowCoarse(true);
    }
    const long drawnBefore = coarse->FramesDrawn();
    coarse->Render(frame, clear);
    const bool coarseDrew = coarse->FramesDrawn() != drawnBefore;
    // The sharp picture is drawn behind once little moves, in the time left; or, after a while of
    // coarse frames, whatever moves (a screen that never stands quite still).
    const bool settling = !coarseDrew || coarse->TilesDrawn() * 8 <= coarse->Tiles() ||
                          ++coarseFrames > COARSE_FRAMES_AT_MOST;
    if (settling && !sharpDrawn) {
        DrawSharp(frame, clear, Limit::InTime);
        if (sharp->TilesPending() == 0) {
            ShowCoarse(false);
            return;
        }
    }
    RequestRedraw();
}

bool CanvasRenderer::SaveScreenshot(const std::string& path) {
    if (FramesDrawn() == 0) return false;
    if (coarse) {
        sharpLimit = Limit::All;
        sharp->Render(LastFrame(), LastClear());
        ShowCoarse(false);
    }
    return sharp->SaveScreenshot(path);
}

void CanvasRenderer::ForgetTextures() {
    sharp->ForgetTextures();
    if (coarse) coarse->ForgetTextures();
}

size_t CanvasRenderer::CachedTextures() const {
    return sharp->CachedTextures() + (coarse ? coarse->CachedTextures() : 0);
}

size_t CanvasRenderer::TextureBytes() const {
    return sharp->TextureBytes() + (coarse ? coarse->TextureBytes() : 0);
}

}  // namespace engine::web
