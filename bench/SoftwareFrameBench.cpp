#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Rasterizer.h"
#include "engine/backends/sdl/SdlWindow.h"

// The CPU renderer on a scene shaped like the busiest classic frame (six lines clearing): a
// stretched background, the board and its hundred cells, the top bar and the tray, and 50 blocks
// flying and turning with their shadows over the upper half, at 1080 by 1920 in an offscreen
// window. The game's own figure is bench/desktop-figures; this one isolates the renderer.
namespace {

using engine::Bitmap;
using engine::Color;
using engine::DrawQuad;
using engine::Vec2;

constexpr int FLYING = 50;

uint8_t Noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return uint8_t(h >> 24);
}

// Wood-like noise; alpha falls off over `soft` texels at the edges and rounded corners.
Bitmap Picture(int w, int h, int seed, int soft, uint8_t alpha = 255) {
    Bitmap b(w, h);
    const float radius = float(std::min(w, h)) * 0.12f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = std::max({radius - float(x), float(x) - float(w - 1) + radius, 0.0f});
            const float dy = std::max({radius - float(y), float(y) - float(h - 1) + radius, 0.0f});
            const float inside = radius - std::sqrt(dx * dx + dy * dy);
            const float cover = soft > 0 ? std::clamp(inside / float(soft), 0.0f, 1.0f) : 1.0f;
            const uint8_t grain = Noise(x / 3, y, seed);
            b.At(x, y) = Bitmap::Pack(uint8_t(120 + grain / 4), uint8_t(80 + grain / 5), uint8_t(40 + grain / 8),
                                      uint8_t(float(alpha) * cover + 0.5f));
        }
    }
    b.version = 1;
    return b;
}

DrawQuad Rect(const Bitmap* bitmap, float x0, float y0, float x1, float y1, Vec2 uvMin = {0, 0},
              Vec2 uvMax = {1, 1}) {
    DrawQuad q;
    q.bitmap = bitmap;
    q.corners[0] = {x0, y0};
    q.corners[1] = {x1, y0};
    q.corners[2] = {x1, y1};
    q.corners[3] = {x0, y1};
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = Color::White();
    return q;
}

DrawQuad Turned(const Bitmap* bitmap, Vec2 centre, float half, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    DrawQuad q = Rect(bitmap, 0, 0, 0, 0);
    const Vec2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {centre.x + corners[i].x * c - corners[i].y * s, centre.y + corners[i].x * s + corners[i].y * c};
    return q;
}

// A nine-sliced panel, as the top bar and the tray are drawn: nine quads of one bitmap.
void Panel(std::vector<DrawQuad>& out, const Bitmap* bitmap, float x0, float y0, float x1, float y1, float edge) {
    const float xs[4] = {x0, x0 + edge, x1 - edge, x1}, ys[4] = {y0, y0 + edge, y1 - edge, y1};
    const float us[4] = {0, 0.3f, 0.7f, 1}, vs[4] = {1, 0.7f, 0.3f, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out.push_back(Rect(bitmap, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j + 1]}, {us[i + 1], vs[j]}));
}

struct Scene {
    Bitmap background = Picture(360, 640, 1, 0);
    Bitmap board = Picture(500, 500, 2, 3);
    Bitmap cell = Picture(118, 118, 3, 4);
    Bitmap bar = Picture(96, 64, 4, 6, 150);
    Bitmap tray = Picture(128, 128, 5, 8, 110);
    Bitmap block = Picture(118, 118, 6, 3);
    Bitmap shadow = Picture(118, 118, 7, 12, 90);

    // Frame `i` of the flight: the blocks rise, spread and turn a little more each frame.
    std::vector<DrawQuad> Frame(int i) const {
        std::vector<DrawQuad> out;
        out.push_back(Rect(&background, -540, -960, 540, 960));
        Panel(out, &bar, -160, 800, 160, 890, 30);
        Panel(out, &bar, 250, 800, 520, 890, 30);
        out.push_back(Rect(&board, -490, -320, 490, 660));
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                out.push_back(Rect(&cell, -470 + 94.0f * float(c), -300 + 94.0f * float(r), -376 + 94.0f * float(c),
                                   -206 + 94.0f * float(r)));
        Panel(out, &tray, -520, -660, 520, -350, 48);
        const float t = float(i) / 60.0f;
        for (int b = 0; b < FLYING; ++b) {
            const Vec2 start{-450 + 90.0f * float(b % 10), 100 + 90.0f * float(b / 10)};
            const float spread = float((b * 37) % 11 - 5) * 40.0f;
            const Vec2 at{start.x + spread * t, start.y + 500 * t - 250 * t * t};
            const float turn = (float(b % 7) - 3) * 2.0f * t;
            out.push_back(Turned(&shadow, {at.x + 8, at.y - 10}, 75, turn));
            out.push_back(Turned(&block, at, 75, turn));
        }
        DrawQuad banner = Rect(nullptr, -540, -960, 540, -810);
        banner.color = Color::Hex(0xFFF8EE);
        out.push_back(banner);
        return out;
    }
};

// Frames of the flight drawn one after another in an offscreen window; the time is the renderer's
// own (drawing and presenting), the worst frame is shown beside the mean.
void BM_SoftwareRenderer_FlyingBlocks(benchmark::State& state) {
    const std::string threads = std::to_string(state.range(0));
    setenv("TIMBERFIT_RENDER_THREADS", threads.c_str(), 1);
    engine::sdl::WindowOptions options;
    options.offscreen = true;
    options.renderer = "cpu";
    options.forcedWidth = 1080;
    options.forcedHeight = 1920;
    std::string error;
    auto window = engine::sdl::SdlWindow::Create(options, error);
    unsetenv("TIMBERFIT_RENDER_THREADS");
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& renderer = window->Renderer();
    const Scene scene;
    // Still frames first: the stretched pictures are resampled once, as on the game's screen.
    for (int i = 0; i < 3; ++i) renderer.Render(scene.Frame(0), Color::Black());
    int frame = 1;
    double worst = 0;
    for (auto _ : state) {
        renderer.Render(scene.Frame(frame), Color::Black());
        frame = frame % 90 + 1;
        state.SetIterationTime(renderer.LastDrawMilliseconds() / 1000.0);
        worst = std::max(worst, renderer.LastDrawMilliseconds());
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SoftwareRenderer_FlyingBlocks)->Arg(1)->Arg(4)->UseManualTime()->Iterations(270)->Unit(benchmark::kMillisecond);

// One turned 150-pixel block over a stripe-sized framebuffer: the inner loop of the flying blocks.
void TurnedBlock(benchmark::State& state, bool vector) {
    const bool shadow = state.range(0) == 1, outlined = state.range(0) == 2;
    Bitmap picture = Picture(118, 118, 6, shadow ? 12 : outlined ? 0 : 3, shadow ? 90 : 255);
    if (outlined) {  // a painted dark outline on a clear margin, as the game's blocks have
        for (int y = 0; y < 118; ++y)
            for (int x = 0; x < 118; ++x) {
                const int in = std::min({x, y, 117 - x, 117 - y});
                if (in < 2) picture.At(x, y) = 0;
                else if (in < 5) picture.At(x, y) = Bitmap::Pack(40, 20, 10, 255);
            }
    }
    engine::render::Texture texture = engine::render::Texture::FromBitmap(picture);
    texture.FindAlphaEdges();  // as the renderer does for a turned picture
    std::vector<uint32_t> pixels(size_t(256) * 256, 0xFF402010u);
    engine::render::Framebuffer fb{pixels.data(), 256, 256, 256};
    engine::render::PixelQuad q{};
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    const float corners[4][2] = {{-75, 75}, {75, 75}, {75, -75}, {-75, -75}};
    for (int i = 0; i < 4; ++i) {
        q.x[i] = 128 + corners[i][0] * c - corners[i][1] * s;
        q.y[i] = 128 + corners[i][0] * s + corners[i][1] * c;
    }
    q.color = Color::White();
    engine::render::Rasterizer::UseVectorPaths(vector);
    for (auto _ : state) {
        engine::render::Rasterizer::DrawTextured(fb, {0, 0, 256, 256}, q, texture, nullptr);
        benchmark::ClobberMemory();
    }
    engine::render::Rasterizer::UseVectorPaths(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * 150 * 150);
}
void BM_Rasterizer_TurnedBlock(benchmark::State& state) { TurnedBlock(state, true); }
// 0: an opaque block with soft edges; 1: its translucent shadow; 2: a block with a painted outline
// (filtered there).
BENCHMARK(BM_Rasterizer_TurnedBlock)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// The same through the plain loops only, as the page's wasm (built without SIMD) runs them.
void BM_Rasterizer_TurnedBlockPlain(benchmark::State& state) { TurnedBlock(state, false); }
BENCHMARK(BM_Rasterizer_TurnedBlockPlain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The screen's background, 360 by 640 grown to 1080 by 1920 as it is drawn (a Stretch), into a
// 32-row stripe at a time as the renderer draws it; 1: four pixels at a time, 0: the plain loops.
void BM_Rasterizer_StretchedBackground(benchmark::State& state) {
    const engine::render::Texture texture = engine::render::Texture::FromBitmap(Picture(360, 640, 1, 0));
    engine::render::Stretch stretch;
    engine::render::Stretch::Of(texture, 0, 0, 360, 640, 1080, 1920, stretch);
    std::vector<uint32_t> pixels(size_t(1080) * 1920, 0);
    engine::render::Framebuffer fb{pixels.data(), 1080, 1920, 1080};
    engine::render::PixelQuad q{{0, 1080, 1080, 0}, {1920, 1920, 0, 0}, {0, 0}, {1, 1}, Color::White()};
    engine::render::Rasterizer::UseVectorPaths(state.range(0) != 0);
    for (auto _ : state) {
        for (int top = 0; top < 1920; top += 32)
            engine::render::Rasterizer::DrawTextured(fb, {0, top, 1080, top + 32}, q, texture, nullptr, nullptr, &stretch);
        benchmark::ClobberMemory();
    }
    engine::render::Rasterizer::UseVectorPaths(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1080 * 1920);
}
BENCHMARK(BM_Rasterizer_StretchedBackground)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Making textures: a label's bitmap converted (premultiplied), and a picture resampled to the
// size it is drawn at (a board cell shrunk, the background stretched to the window).
void BM_Texture_FromBitmap(benchmark::State& state) {
    const Bitmap label = Picture(700, 140, 8, 4);
    for (auto _ : state) benchmark::DoNotOptimize(engine::render::Texture::FromBitmap(label));
    state.SetItemsProcessed(int64_t(state.iterations()) * 700 * 140);
}
BENCHMARK(BM_Texture_FromBitmap)->Unit(benchmark::kMicrosecond);

void BM_Texture_Resampled(benchmark::State& state) {
    const bool grow = state.range(0) != 0;
    const engine::render::Texture texture =
        engine::render::Texture::FromBitmap(grow ? Picture(360, 640, 1, 0) : Picture(118, 118, 3, 4));
    const int w = grow ? 1080 : 94, h = grow ? 1920 : 94;
    for (auto _ : state) benchmark::DoNotOptimize(texture.Resampled(0, 0, texture.width, texture.height, w, h));
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
// 0: a cell, 118 to 94 texels square; 1: the background, 360 by 640 to 1080 by 1920.
BENCHMARK(BM_Texture_Resampled)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The background's copy as the renderer makes it, through a stretch (the same pixels).
void BM_Texture_Grown(benchmark::State& state) {
    const engine::render::Texture texture = engine::render::Texture::FromBitmap(Picture(360, 640, 1, 0));
    engine::render::Stretch stretch;
    if (!engine::render::Stretch::Of(texture, 0, 0, 360, 640, 1080, 1920, stretch)) {
        state.SkipWithError("no stretch");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(texture.Grown(stretch));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1080 * 1920);
}
BENCHMARK(BM_Texture_Grown)->Unit(benchmark::kMicrosecond);

}  // namespace
