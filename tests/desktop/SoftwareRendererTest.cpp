#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
