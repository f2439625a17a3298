#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Rasterizer.h"
#include "engine/backends/sdl/SdlWindow.h"

using engine::Bitmap;
using engine::Color;
using engine::DrawQuad;
using engine::Vec2;
using engine::sdl::SdlWindow;

namespace {

std::unique_ptr<SdlWindow> OpenCpuWindow() {
    engine::sdl::WindowOptions options;
    options.offscreen = true;
    options.renderer = "cpu";
    options.forcedWidth = 270;  // a quarter of the canvas: fifteen stripes of the frame
    options.forcedHeight = 480;
    std::string error;
    auto window = SdlWindow::Create(options, error);
    EXPECT_TRUE(window) << error;
    return window;
}

std::vector<uint8_t> SurfacePixels(SdlWindow& window) {
    SDL_Surface* s = SDL_GetWindowSurface(window.Handle());
    const auto* p = static_cast<const uint8_t*>(s->pixels);
    return {p, p + size_t(s->h) * size_t(s->pitch)};
}

DrawQuad Flat(Vec2 min, Vec2 max, Color color) {
    DrawQuad q;
    q.corners[0] = {min.x, min.y};
    q.corners[1] = {max.x, min.y};
    q.corners[2] = {max.x, max.y};
    q.corners[3] = {min.x, max.y};
    q.color = color;
    return q;
}

// A square of the bitmap turned about its centre (drawn texel by texel, never resampled).
DrawQuad Turned(const Bitmap* bitmap, Vec2 centre, float half, float radians) {
    DrawQuad q;
    q.bitmap = bitmap;
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {centre.x + corners[i].x * c - corners[i].y * s, centre.y + corners[i].x * s + corners[i].y * c};
    q.color = Color::White();
    return q;
}

}  // namespace

// Stripes where only the later quads change start from a copy of what stood still under them.
// After any run of frames, the last one must look exactly as a fresh window draws it.
TEST(SoftwareRenderer, FramesOfMovementLookLikeTheSameFrameDrawnFresh) {
    Bitmap block(16, 16, Bitmap::Pack(200, 120, 40, 255));
    for (int i = 0; i < 16; ++i) block.At(i, i) = Bitmap::Pack(20, 20, 200, 160);
    block.version = 1;
    // Frame i of a scene: a still background and panel, a still turned square, and over them
    // whatever `moving` adds for that frame.
    auto scene = [&](int i, Color panel, const std::function<void(int, std::vector<DrawQuad>&)>& moving) {
        std::vector<DrawQuad> quads = {Flat({-540, -960}, {540, 960}, Color::Hex(0x6A4A30)),
                                       Flat({-400, -300}, {400, 500}, panel),
                                       Turned(&block, {200, 600}, 120, 0.3f)};
        moving(i, quads);
        return quads;
    };
    const Color panel = Color{0.9f, 0.8f, 0.6f, 0.7f};
    auto flying = [&](int i, std::vector<DrawQuad>& quads) {
        quads.push_back(Turned(&block, {-300.0f + 70.0f * float(i), 700.0f - 150.0f * float(i)}, 90, 0.2f * float(i)));
        quads.push_back(Flat({-500.0f + 40.0f * float(i), -800}, {-200.0f + 40.0f * float(i), 800}, {0.2f, 0.5f, 0.9f, 0.4f}));
    };
    struct Case {
        const char* what;
        int frames;
        std::function<std::vector<DrawQuad>(int)> frame;
    } cases[] = {
        {"blocks fly over a still board", 8, [&](int i) { return scene(i, panel, flying); }},
        {"the still panel changes colour under them", 8,
         [&](int i) { return scene(i, i >= 5 ? Color{0.3f, 0.8f, 0.3f, 0.7f} : panel, flying); }},
        {"the flight stops, then another block starts", 9,
         [&](int i) {
             return scene(i, panel, [&](int j, std::vector<DrawQuad>& quads) {
                 flying(std::min(j, 4), quads);
                 if (j >= 6) quads.push_back(Turned(&block, {0, -200.0f + 90.0f * float(j)}, 60, float(j)));
             });
         }},
        {"a still quad appears under the flying ones", 8,
         [&](int i) {
             auto quads = scene(i, panel, flying);
             if (i >= 4) quads.insert(quads.begin() + 2, Flat({-300, 0}, {300, 900}, Color::Hex(0x203040)));
             return quads;
         }},
        {"a flying block leaves the stripes it crossed", 8,
         [&](int i) {
             return scene(i, panel, [&](int j, std::vector<DrawQuad>& quads) {
                 if (j < 5) flying(j, quads);
             });
         }},
    };
    for (const Case& c : cases) {
        auto played = OpenCpuWindow();
        ASSERT_TRUE(played);
        for (int i = 0; i < c.frames; ++i) played->Renderer().Render(c.frame(i), Color::Black());
        const std::vector<uint8_t> kept = SurfacePixels(*played);
        played.reset();
        auto fresh = OpenCpuWindow();
        ASSERT_TRUE(fresh);
        fresh->Renderer().Render(c.frame(c.frames - 1), Color::Black());
        const std::vector<uint8_t> drawn = SurfacePixels(*fresh);
        ASSERT_EQ(kept.size(), drawn.size()) << c.what;
        EXPECT_TRUE(kept == drawn) << c.what;
    }
}

// Where later quads cover earlier ones opaquely (the board over the background, cells over the
// board, a block over its shadow) the earlier ones are not drawn: the picture must be the one of
// every quad drawn whole, one after another. At a quarter of the canvas every bitmap here is drawn
// at its own size, so the reference is the rasteriser drawing the quads as they come.
TEST(SoftwareRenderer, QuadsHiddenUnderLaterOnesLeaveThePictureAsIfAllWereDrawn) {
    auto noisy = [](int w, int h, int radius, int soft, uint32_t seed) {
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float dx = std::max({float(radius - x), float(x - (w - 1 - radius)), 0.0f});
                const float dy = std::max({float(radius - y), float(y - (h - 1 - radius)), 0.0f});
                const float inside = float(radius) - std::sqrt(dx * dx + dy * dy);
                seed = seed * 1664525u + 1013904223u;
                const int alpha = soft == 0 ? 255 : std::clamp(int(inside / float(soft) * 255.0f), 0, 255);
                b.At(x, y) = Bitmap::Pack(uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8),
                                          uint8_t(radius == 0 ? 255 : alpha));
            }
        }
        b.version = 1;
        return b;
    };
    const Bitmap background = noisy(270, 480, 0, 0, 1), board = noisy(240, 240, 12, 3, 2), cell = noisy(44, 44, 8, 3, 3);
    const Bitmap shadow(30, 30, Bitmap::Pack(0, 0, 0, 90)), block = noisy(30, 30, 6, 2, 4);
    auto rect = [](const Bitmap* bitmap, float x0, float y0, float x1, float y1, Color color = Color::White()) {
        DrawQuad q = Flat({x0, y0}, {x1, y1}, color);
        q.bitmap = bitmap;
        return q;
    };
    std::vector<DrawQuad> quads = {rect(&background, -540, -960, 540, 960), rect(&board, -480, -400, 480, 560)};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            quads.push_back(rect(&cell, -440.0f + 180.0f * float(c), -360.0f + 180.0f * float(r),
                                 -264.0f + 180.0f * float(c), -184.0f + 180.0f * float(r)));
    quads.push_back(rect(nullptr, -540, -960, 540, -800, Color::Hex(0xF0E0D0)));  // a banner
    quads.push_back(rect(&cell, -300, -900, -124, -724));                          // over the banner
    for (int i = 0; i < 4; ++i) {
        const Vec2 at{-300.0f + 190.0f * float(i), 300.0f - 170.0f * float(i)};
        quads.push_back(Turned(&shadow, {at.x + 12, at.y - 16}, 60, 0.3f * float(i + 1)));
        quads.push_back(Turned(&block, at, 60, 0.3f * float(i + 1)));
    }
    // Blocks of a clear flying in a heap: each hides parts of the ones before it, of their shadows,
    // of a translucent panel, a turned flat quad and the flat background under them all.
    const Bitmap outlined = [&] {
        Bitmap b = noisy(30, 30, 0, 0, 5);
        for (int i = 0; i < 30; ++i) b.At(i, 0) = b.At(i, 29) = b.At(0, i) = b.At(29, i) = Bitmap::Pack(0, 0, 0, 0);
        b.version = 1;
        return b;
    }();
    std::vector<DrawQuad> heap = {rect(nullptr, -540, -960, 540, 960, Color::Hex(0xFFF8EE)),
                                  rect(&board, -480, -400, 480, 560, Color{1, 1, 1, 0.6f}),
                                  Turned(nullptr, {100, 100}, 300, 0.5f)};
    heap.back().color = Color::Hex(0x405060);
    for (int i = 0; i < 12; ++i) {
        const Vec2 at{-350.0f + 61.0f * float(i), 200.0f + 37.0f * float(i % 5) - 20.0f * float(i)};
        heap.push_back(Turned(&shadow, {at.x + 10, at.y - 14}, 90, 0.4f * float(i)));
        heap.push_back(Turned(i % 2 ? &block : &outlined, at, 90 + 4.0f * float(i), 0.4f * float(i) + 0.1f));
    }
    heap.push_back(rect(&cell, -100, -100, 76, 76, Color{0.9f, 0.7f, 0.5f, 1}));  // tinted, over the heap
    struct Case {
        const char* what;
        const std::vector<DrawQuad>& quads;
    } cases[] = {{"a board with its cells and blocks", quads}, {"a heap of flying blocks", heap}};
    for (const Case& c : cases) {
        auto window = OpenCpuWindow();
        ASSERT_TRUE(window);
        window->Renderer().Render(c.quads, Color::Black());
        // The reference: every quad drawn whole, in pixels as the window places them.
        std::vector<uint32_t> pixels(size_t(270) * 480, 0xFF000000u);
        engine::render::Framebuffer fb{pixels.data(), 270, 480, 270};
        std::vector<std::unique_ptr<engine::render::Texture>> textures;
        for (const DrawQuad& q : c.quads) {
            engine::render::PixelQuad p{};
            for (int i = 0; i < 4; ++i) {
                p.x[i] = 135.0f + q.corners[i].x * 0.25f;
                p.y[i] = 240.0f - q.corners[i].y * 0.25f;
            }
            p.color = q.color;
            if (!q.bitmap) {
                engine::render::Rasterizer::DrawFlat(fb, {0, 0, 270, 480}, p);
                continue;
            }
            textures.push_back(std::make_unique<engine::render::Texture>(engine::render::Texture::FromBitmap(*q.bitmap)));
            int x0, y0, x1, y1;
            const bool oneToOne = engine::render::Rasterizer::Upright(p, x0, y0, x1, y1);
            if (!oneToOne) textures.back()->FindAlphaEdges();  // as the renderer does for a turned picture
            engine::render::Rasterizer::DrawTextured(fb, {0, 0, 270, 480}, p, *textures.back(),
                                                  oneToOne ? textures.back().get() : nullptr);
        }
        SDL_Surface* s = SDL_GetWindowSurface(window->Handle());
        ASSERT_EQ(s->w, 270);
        int differ = 0;
        for (int y = 0; y < 480; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 270; ++x)
                differ += (row[x] & 0xFFFFFFu) != (pixels[size_t(y) * 270 + size_t(x)] & 0xFFFFFFu);
        }
        EXPECT_EQ(differ, 0) << c.what << ": pixels differ from every quad drawn whole";
    }
}
