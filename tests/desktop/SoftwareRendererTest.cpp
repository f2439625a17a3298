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
#include "engine/render/SoftwareRenderer.h"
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

// The rasteriser drawing into memory, as the page's canvas does: the frame's storage can be
// resized in place or filled with junk, and the rectangles it is told changed are kept.
class MemoryRenderer : public engine::render::SoftwareRenderer {
  public:
    MemoryRenderer(int width, int height, uint32_t junk) : width(width), height(height), junk(junk) {
        RefreshViewport();
    }
    // The same storage at another size, its old pixels left as they lie.
    void Resize(int w, int h) {
        width = w;
        height = h;
    }
    // Its pixels lost (a window exposed): the next frame must draw all of them.
    void Lose() {
        std::fill(pixels.begin(), pixels.end(), junk);
        Invalidate();
    }
    // Each frame draws `tiles` of those that changed at most, from the next frame on.
    void DrawInParts(const size_t* tiles) {
        allowed = tiles;
        drawsInPart = true;
    }
    bool SaveScreenshot(const std::string&) override { return false; }
    using SoftwareRenderer::KeepGrownCopiesUnder;

    int width, height;
    uint32_t junk;
    std::vector<uint32_t> pixels;
    std::vector<engine::render::ClipRect> changed;

  protected:
    engine::render::Framebuffer BeginFrame() override {
        if (pixels.empty()) pixels.reserve(size_t(1024) * 1024);
        pixels.resize(size_t(width) * size_t(height), junk);
        return {pixels.data(), width, height, width};
    }
    // Joined across gaps that are no whole number of tiles.
    void EndFrame() override { ChangedRects(changed, 100); }
    void OutputSize(int& w, int& h) const override { w = width, h = height; }
    void PointSize(int& w, int& h) const override { w = width, h = height; }
    size_t TilesToDraw(size_t changed) override { return allowed ? *allowed : changed; }

  private:
    const size_t* allowed = nullptr;
};

}  // namespace

// A tile whose quads are as last frame keeps its pixels, the others are drawn again. Whatever
// happened before, each frame must be the one a fresh renderer draws of it (whose first frame
// starts from other junk), and every pixel that changed must lie in a rectangle the backend is
// told of.
TEST(SoftwareRenderer, TilesKeptFromTheLastFrameLookAsIfDrawnFresh) {
    auto picture = [](uint8_t shade) {
        Bitmap b(30, 30);  // drawn at its own size at a quarter of the canvas: copied one to one
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                b.At(x, y) = Bitmap::Pack(uint8_t(x * 8), shade, uint8_t(y * 8), uint8_t(x < 3 ? 120 : 255));
        b.version = 1;
        return b;
    };
    Bitmap cell = picture(40), block = picture(200);
    auto rect = [](const Bitmap* bitmap, Vec2 min, Vec2 size, Color color = Color::White()) {
        DrawQuad q = Flat(min, {min.x + size.x, min.y + size.y}, color);
        q.bitmap = bitmap;
        return q;
    };
    // A still background, and a board with cells moved by `shift` canvas units (a pixel is four).
    auto board = [&](Vec2 shift) {
        std::vector<DrawQuad> quads = {Flat({-540, -960}, {540, 960}, Color::Hex(0x6A4A30)),
                                       Flat({-400 + shift.x, -300 + shift.y}, {400 + shift.x, 500 + shift.y},
                                            Color{0.9f, 0.8f, 0.6f, 0.7f})};
        for (int i = 0; i < 4; ++i)
            quads.push_back(rect(&cell, {-350.0f + 170.0f * float(i) + shift.x, 100 + shift.y}, {120, 120}));
        return quads;
    };
    auto flying = [&](int i, std::vector<DrawQuad>& quads) {
        quads.push_back(Turned(&block, {-300.0f + 70.0f * float(i), 700.0f - 150.0f * float(i)}, 90, 0.2f * float(i)));
    };
    struct Frame {
        std::vector<DrawQuad> quads;
        int width = 270, height = 480;
        std::function<void()> before;  // what changes ahead of it
    };
    auto frames = [&](int count, const std::function<Frame(int)>& make) {
        std::vector<Frame> list;
        for (int i = 0; i < count; ++i) list.push_back(make(i));
        return list;
    };
    const float shake[] = {0, 1.2f, 1.8f, 2.4f, 5.0f, -1.6f, -1.6f, 0.4f};
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    } cases[] = {
        {"blocks fly over a board shaking by parts of a pixel",
         frames(8,
                [&](int i) {
                    Frame f{board({shake[i], -shake[7 - i]}), 270, 480, {}};
                    flying(i, f.quads);
                    return f;
                })},
        // One alone in its tile, one whose first column is the last of a tile (pixel 127).
        {"small quads leave the tiles they alone changed",
         frames(5,
                [&](int i) {
                    Frame f{board({0, 0}), 270, 480, {}};
                    if (i < 3) f.quads.push_back(Flat({430, -900}, {470, -860}, Color::Hex(0x20C040)));
                    if (i < 3) f.quads.push_back(Flat({-32, -700}, {40, -600}, Color::Hex(0x2040C0)));
                    return f;
                })},
        {"a picture's pixels change under the same pointer",
         frames(5,
                [&](int i) {
                    Frame f{board({0, 0}), 270, 480, {}};
                    f.quads.push_back(Turned(&cell, {0, -500}, 100, 0.7f));
                    if (i == 3) f.before = [&] {
                        for (int x = 0; x < 30; ++x) cell.At(x, 10) = Bitmap::Pack(255, 255, 255, 255);
                        ++cell.version;
                    };
                    return f;
                })},
        // Sizes at which the pictures are still drawn at their own size, with bars above and
        // below, then beside.
        {"the canvas shrinks in its own storage, then grows",
         frames(6,
                [&](int i) {
                    Frame f{board({0, 0}), 270, 480, {}};
                    flying(std::min(i, 2), f.quads);
                    const int sizes[][2] = {{270, 540}, {270, 540}, {270, 480}, {270, 480}, {300, 480}, {300, 480}};
                    f.width = sizes[i][0];
                    f.height = sizes[i][1];
                    return f;
                })},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRenderer played(270, 480, 0xFF00FFFFu);
        std::vector<uint32_t> last;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            if (f.before) f.before();
            played.Resize(f.width, f.height);
            played.Render(f.quads, Color::Black());
            MemoryRenderer fresh(f.width, f.height, 0xFFFF0000u);
            fresh.Render(f.quads, Color::Black());
            ASSERT_TRUE(played.pixels == fresh.pixels) << "frame " << i;
            if (i == 0 || f.width != c.frames[i - 1].width) {
                // All of a first frame, or one of a new size, is told changed.
                int area = 0;
                for (const auto& r : played.changed) area += (r.x1 - r.x0) * (r.y1 - r.y0);
                EXPECT_EQ(area, f.width * f.height) << "frame " << i;
            } else {
                for (size_t a = 0; a < played.changed.size(); ++a) {
                    const auto& r = played.changed[a];
                    EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= f.width && r.y1 <= f.height && r.x0 < r.x1 && r.y0 < r.y1);
                    for (size_t b = a + 1; b < played.changed.size(); ++b) {
                        const auto& o = played.changed[b];
                        EXPECT_FALSE(r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1) << "rectangles overlap";
                    }
                }
                int untold = 0;
                for (int y = 0; y < f.height; ++y) {
                    for (int x = 0; x < f.width; ++x) {
                        const size_t at = size_t(y) * size_t(f.width) + size_t(x);
                        if (played.pixels[at] == last[at]) continue;
                        untold += std::none_of(played.changed.begin(), played.changed.end(), [&](const auto& r) {
                            return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                        });
                    }
                }
                EXPECT_EQ(untold, 0) << "frame " << i << ": changed pixels outside the rectangles told";
            }
            last = played.pixels;
        }
    }
}

// A quad moving outside the canvas, or a board moved by less than takes it to other pixels, leaves
// every tile as it was: nothing to draw, nothing to hand over.
TEST(SoftwareRenderer, FramesThatOnlyLookDifferentChangeNoTile) {
    MemoryRenderer renderer(270, 480, 0);
    auto frame = [](float offscreen, float shift) {
        return std::vector<DrawQuad>{Flat({-540, -960}, {540, 960}, Color::Hex(0x6A4A30)),
                                     Flat({-400 + shift, -300}, {400 + shift, 500}, Color::Hex(0x405060)),
                                     Flat({2000 + offscreen, 0}, {2100 + offscreen, 100}, Color::White())};
    };
    renderer.Render(frame(0, 0), Color::Black());
    EXPECT_FALSE(renderer.changed.empty());
    renderer.Render(frame(50, 0), Color::Black());
    EXPECT_TRUE(renderer.changed.empty());
    renderer.Render(frame(50, 1.0f), Color::Black());  // a quarter of a pixel
    EXPECT_TRUE(renderer.changed.empty());
    renderer.Render(frame(50, 3.0f), Color::Black());  // rounds to the next pixel
    EXPECT_FALSE(renderer.changed.empty());
}

// A backend short of time draws part of a frame (the page, while it shows a coarser picture): the
// stripes left are drawn by the next frames, the same scene or a moving one, until the picture is
// the one a fresh renderer draws of the last frame, however many tiles each frame may draw.
TEST(SoftwareRenderer, AFrameDrawnInPartsEndsAsTheWholeFrame) {
    Bitmap block(16, 16, Bitmap::Pack(200, 120, 40, 255));
    for (int i = 0; i < 16; ++i) block.At(i, i) = Bitmap::Pack(20, 20, 200, 160);
    block.version = 1;
    auto scene = [&](int i) {
        std::vector<DrawQuad> quads = {Flat({-540, -960}, {540, 960}, Color::Hex(0x6A4A30)),
                                       Flat({-400, -300 + 8.0f * float(i)}, {400, 500}, Color{0.9f, 0.8f, 0.6f, 0.7f})};
        for (int k = 0; k < 3; ++k)
            quads.push_back(Turned(&block, {-300.0f + 200.0f * float(k) + 30.0f * float(i), 600.0f - 500.0f * float(k)},
                                   90, 0.2f * float(i + k)));
        return quads;
    };
    struct Case {
        const char* what;
        size_t perFrame;  // tiles each frame may draw
        int moving;       // frames of movement before the scene stands still
        bool lost = false;  // its pixels lost once it is whole
    } cases[] = {
        {"a still scene, a few tiles a frame", 7, 0},
        {"a still scene, nothing for a while, then all", 0, 0},
        {"a moving scene, a few tiles a frame", 11, 6},
        {"a moving scene, about a stripe a frame", 5, 4},
        {"a whole picture lost, then drawn again a few tiles a frame", 7, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRenderer played(270, 480, 0xFF00FFFFu);
        size_t allowed = c.perFrame;
        played.DrawInParts(&allowed);
        if (c.lost) {
            allowed = 1000;
            for (int n = 0; n < 3; ++n) played.Render(scene(c.moving), Color::Black());
            played.Lose();
            allowed = c.perFrame;
        }
        for (int frame = 0; frame < c.moving; ++frame) played.Render(scene(frame), Color::Black());
        const auto still = scene(c.moving);
        // Drawn until it settles: an upright picture is drawn texel by texel in its first frame.
        MemoryRenderer fresh(270, 480, 0xFFFF0000u);
        for (int n = 0; n < 3; ++n) fresh.Render(still, Color::Black());
        // Fifteen stripes of five tiles: each is drawn within twenty frames, bar the last one,
        // which draws what a frame allowing nothing left.
        for (int n = 0; n < 20; ++n) played.Render(still, Color::Black());
        if (c.perFrame == 0) {
            EXPECT_GT(played.TilesPending(), 0u);
            EXPECT_EQ(played.changed.size(), 0u) << "a frame that draws nothing changes nothing";
            allowed = played.Tiles();
            played.Render(still, Color::Black());
        }
        EXPECT_EQ(played.TilesPending(), 0u);
        EXPECT_TRUE(played.pixels == fresh.pixels);
        const long drawn = played.FramesDrawn();
        played.Render(still, Color::Black());
        EXPECT_EQ(played.FramesDrawn(), drawn) << "a whole picture is not drawn again";
    }
}

// The desktop keeps one large grown picture as a copy (the screen's background), made once the
// screen has settled: every frame must look as when each is sampled as drawn, only one copy is
// held, and the next screen's background takes the place of the last one's.
TEST(SoftwareRenderer, AGrownBackgroundKeptAsACopyLooksAsWhenSampled) {
    auto picture = [](int w, int h, uint8_t shade) {
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.At(x, y) = Bitmap::Pack(uint8_t(x * 7), shade, uint8_t(y * 5), 255);
        b.version = 1;
        return b;
    };
    // At 1080 by 1920 the canvas is drawn one to one: both pictures grow past two megabytes.
    Bitmap home = picture(360, 640, 30), classic = picture(360, 640, 90), board = picture(250, 250, 160);
    auto frame = [&](const Bitmap* background, float shift) {
        DrawQuad back = Flat({-540, -960}, {540, 960}, Color::White());
        back.bitmap = background;
        DrawQuad panel = Flat({-490 + shift, -315}, {490 + shift, 665}, Color::White());
        panel.bitmap = &board;
        return std::vector<DrawQuad>{back, panel};
    };
    MemoryRenderer sampled(1080, 1920, 0), copied(1080, 1920, 0);
    copied.KeepGrownCopiesUnder(16u << 20);
    for (const Bitmap* screen : {&home, &classic}) {
        // The board moves for four frames, then stands still: the frame after one that changed
        // little makes the copy.
        for (int i = 0; i < 6; ++i) {
            const auto quads = frame(screen, 4.0f * float(std::min(i, 3)));
            sampled.Render(quads, Color::Black());
            copied.Render(quads, Color::Black());
            ASSERT_TRUE(copied.pixels == sampled.pixels) << (screen == &home ? "home" : "classic") << " frame " << i;
            EXPECT_EQ(copied.ScaledTextures(), i == 5 ? 1u : 0u) << i;
            EXPECT_EQ(sampled.ScaledTextures(), 0u);
        }
    }
}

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
