#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "desktop/PngFile.h"
#include "engine/backends/sdl/SdlWindow.h"

using engine::Color;
using engine::DrawQuad;
using engine::Vec2;
using engine::sdl::SdlWindow;

namespace {

// An offscreen window, drawn by our CPU rasteriser or by SDL's own software renderer: the same
// pixels on every machine.
class SdlWindowTest : public ::testing::TestWithParam<const char*> {
  protected:
    void Open(int w, int h) {
        engine::sdl::WindowOptions options;
        options.offscreen = true;
        options.renderer = GetParam();
        options.forcedWidth = w;
        options.forcedHeight = h;
        std::string error;
        window = SdlWindow::Create(options, error);
        ASSERT_TRUE(window) << error;
    }
    void SetUp() override { dir = app::MakeTemporaryDataDir(); }
    void TearDown() override {
        window.reset();
        std::filesystem::remove_all(dir);
    }
    // The pixel at (x, y) of a screenshot of the last frame, as 0xRRGGBB.
    unsigned PixelAt(int x, int y) {
        const std::string path = (dir / "shot.png").string();
        EXPECT_TRUE(window->Renderer().SaveScreenshot(path));
        SDL_Surface* loaded = desktoptest::LoadPng(path.c_str());
        EXPECT_NE(loaded, nullptr);
        if (!loaded) return 0;
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
        const unsigned value = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
        SDL_FreeSurface(rgb);
        return value;
    }
    static DrawQuad Rect(Vec2 min, Vec2 max, Color color, const engine::Bitmap* bitmap = nullptr) {
        DrawQuad q;
        q.bitmap = bitmap;
        q.corners[0] = {min.x, min.y};
        q.corners[1] = {max.x, min.y};
        q.corners[2] = {max.x, max.y};
        q.corners[3] = {min.x, max.y};
        q.color = color;
        return q;
    }

    std::filesystem::path dir;
    std::unique_ptr<SdlWindow> window;
};

// A stand-in for a pressable piece: remembers what reached it.
class Pad : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  public:
    void OnPointerDown(const engine::PointerEvent& e) override {
        ++downs;
        touches = e.touchCount;
        at = e.position;
    }
    void OnPointerUp(const engine::PointerEvent&) override { ++ups; }
    int downs = 0, ups = 0, touches = 0;
    Vec2 at;
};

}  // namespace

TEST_P(SdlWindowTest, CanvasIsLetterboxedAndQuadsLandWhereTheCanvasSaysWithColourAndAlpha) {
    Open(400, 400);  // the 1080 by 1920 canvas becomes 225 by 400, centred
    auto& r = window->Renderer();
    r.barColor = Color::Hex(0x000000);
    const Color clear = Color::Hex(0x102030);
    r.Render(
        {Rect({-540, -960}, {0, 960}, Color::Hex(0xFF0000)), Rect({0, 0}, {540, 960}, Color{1, 1, 1, 0.5f})},
        clear);
    EXPECT_EQ(PixelAt(20, 200), 0x000000u);      // the bar
    EXPECT_EQ(PixelAt(120, 300), 0xFF0000u);     // left half of the canvas
    EXPECT_EQ(PixelAt(280, 300), 0x102030u);     // lower right: the clear colour
    const unsigned blended = PixelAt(280, 100);  // upper right: white at half over the clear colour
    EXPECT_NEAR(int(blended >> 16), (0x10 + 255) / 2, 2);
    EXPECT_NEAR(int(blended & 0xFF), (0x30 + 255) / 2, 2);
}

TEST_P(SdlWindowTest, TexturedAndTurnedQuadsDrawTheirBitmap) {
    Open(270, 480);  // a quarter of the canvas
    engine::Bitmap green(4, 4, engine::Bitmap::Pack(0, 255, 0, 255));
    green.version = 1;
    DrawQuad q = Rect({-200, -200}, {200, 200}, Color::White(), &green);
    // Turned by 45 degrees about the origin: the corners now point up, down, left and right.
    for (Vec2& c : q.corners) c = {(c.x - c.y) * 0.70710678f, (c.x + c.y) * 0.70710678f};
    window->Renderer().Render({q}, Color::Black());
    EXPECT_EQ(PixelAt(135, 240), 0x00FF00u);            // the centre
    EXPECT_EQ(PixelAt(135, 240 - 60), 0x00FF00u);       // up along the diagonal: inside the diamond
    EXPECT_EQ(PixelAt(135 - 45, 240 - 45), 0x000000u);  // where the unturned corner was: outside
}

TEST_P(SdlWindowTest, UnchangedFramesAreNotDrawnAgain) {
    Open(270, 480);
    auto& r = window->Renderer();
    engine::Bitmap bitmap(2, 2, engine::Bitmap::Pack(10, 20, 30, 255));
    const std::vector<DrawQuad> frame = {Rect({-100, -100}, {100, 100}, Color::White(), &bitmap)};
    r.Render(frame, Color::Black());
    r.Render(frame, Color::Black());
    // A stretched picture may take one more frame to settle on its finer form; then nothing.
    const long settled = r.FramesDrawn();
    EXPECT_LE(settled, 2);
    r.Render(frame, Color::Black());
    r.Render(frame, Color::Black());
    EXPECT_EQ(r.FramesDrawn(), settled);
    // New pixels in the same bitmap: drawn, and the texture refreshed.
    bitmap.At(0, 0) = engine::Bitmap::Pack(200, 0, 0, 255);
    bitmap.At(1, 0) = bitmap.At(0, 1) = bitmap.At(1, 1) = bitmap.At(0, 0);
    ++bitmap.version;
    r.Render(frame, Color::Black());
    EXPECT_GT(r.FramesDrawn(), settled);
    EXPECT_EQ(PixelAt(135, 240), 0xC80000u);
    // Moved by a fraction of a unit: drawn.
    std::vector<DrawQuad> moved = frame;
    moved[0].corners[0].x += 0.25f;
    long before = r.FramesDrawn();
    r.Render(moved, Color::Black());
    EXPECT_EQ(r.FramesDrawn(), before + 1);
    r.Render(moved, Color::Black());
    // The window was exposed: drawn though nothing changed.
    before = r.FramesDrawn();
    r.Invalidate();
    r.Render(moved, Color::Black());
    EXPECT_EQ(r.FramesDrawn(), before + 1);
    EXPECT_EQ(r.CachedTextures(), 1u);
}

// After a frame where only part of the screen changed, the picture is the one a fresh window
// would draw: what was kept from the frame before is still right.
TEST_P(SdlWindowTest, APartlyChangedFrameLooksLikeAFreshOne) {
    engine::Bitmap texture(8, 8, engine::Bitmap::Pack(40, 160, 90, 255));
    texture.At(3, 3) = engine::Bitmap::Pack(250, 10, 10, 128);
    const std::vector<DrawQuad> before = {Rect({-540, -960}, {540, 960}, Color::Hex(0x806040)),
                                          Rect({-300, 500}, {-100, 700}, Color::White(), &texture),
                                          Rect({100, -700}, {300, -500}, Color{1, 1, 1, 0.5f}, &texture)};
    std::vector<DrawQuad> after = before;
    for (Vec2& c : after[2].corners) c = c + Vec2{40, 300};  // the lower square moved up and right
    Open(270, 480);
    window->Renderer().Render(before, Color::Black());
    window->Renderer().Render(after, Color::Black());
    const std::string kept = (dir / "kept.png").string(), fresh = (dir / "fresh.png").string();
    ASSERT_TRUE(window->Renderer().SaveScreenshot(kept));
    window.reset();
    Open(270, 480);
    window->Renderer().Render(after, Color::Black());
    window->Renderer().Render(after, Color::Black());  // stretched pictures settle on the second
    ASSERT_TRUE(window->Renderer().SaveScreenshot(fresh));
    SDL_Surface* a = desktoptest::LoadPng(kept.c_str());
    SDL_Surface* b = desktoptest::LoadPng(fresh.c_str());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->h * a->pitch, b->h * b->pitch);
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, size_t(a->h * a->pitch)), 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST_P(SdlWindowTest, OneGestureGivesOnePressWithItsFingerCount) {
    Open(540, 960);  // half the canvas: window points are canvas units / 2
    engine::Engine engine(engine::Platform{}, engine::EngineConfig{});
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::Image>();
    Pad* pad = canvas->AddComponent<Pad>();
    engine.Frame(1.0f / 60);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int downs, ups, touches;
    } steps[] = {
        {"mouse press", [&] { mouse(SDL_MOUSEBUTTONDOWN, 270 + 50, 480 - 100); }, 1, 0, 1},
        {"mouse release", [&] { mouse(SDL_MOUSEBUTTONUP, 270 + 50, 480 - 100); }, 1, 1, 1},
        {"a right click is not a press",
         [&] {
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_RIGHT;
             push(e);
         },
         1, 1, 1},
        {"one finger", [&] { finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f); }, 2, 1, 1},
        {"a second finger joins the same gesture", [&] { finger(SDL_FINGERDOWN, 8, 0.6f, 0.5f); }, 2, 1, 1},
        {"the second lifts: still one gesture", [&] { finger(SDL_FINGERUP, 8, 0.6f, 0.5f); }, 2, 1, 1},
        {"the first lifts: one release", [&] { finger(SDL_FINGERUP, 7, 0.5f, 0.5f); }, 2, 2, 1},
        {"two fingers at once: one press counting both",
         [&] {
             finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
             finger(SDL_FINGERDOWN, 10, 0.4f, 0.5f);
         },
         3, 2, 2},
        {"both lift: one release",
         [&] {
             finger(SDL_FINGERUP, 9, 0.5f, 0.5f);
             finger(SDL_FINGERUP, 10, 0.4f, 0.5f);
         },
         3, 3, 2},
    };
    for (const Step& s : steps) {
        s.act();
        window->PumpEvents(engine);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(pad->downs, s.downs) << s.what;
        EXPECT_EQ(pad->ups, s.ups) << s.what;
        EXPECT_EQ(pad->touches, s.touches) << s.what;
    }
}

TEST_P(SdlWindowTest, MousePressLandsOnTheCanvasPointUnderIt) {
    Open(540, 960);
    engine::Engine engine(engine::Platform{}, engine::EngineConfig{});
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::Image>();
    Pad* pad = canvas->AddComponent<Pad>();
    engine.Frame(1.0f / 60);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 320;
    e.button.y = 380;
    SDL_PushEvent(&e);
    window->PumpEvents(engine);
    engine.Frame(1.0f / 60);
    ASSERT_EQ(pad->downs, 1);
    EXPECT_NEAR(pad->at.x, 100, 0.01);
    EXPECT_NEAR(pad->at.y, 200, 0.01);
}

TEST_P(SdlWindowTest, ToastShowsForAMomentThenGoes) {
    Open(270, 480);
    auto& host = window->Host();
    std::vector<DrawQuad> quads;
    host.DrawOverlay(quads, 10.0);
    EXPECT_TRUE(quads.empty());
    host.ShowToast("Saved");
    host.DrawOverlay(quads, 10.0);  // the clock starts when it is first drawn
    quads.clear();
    host.DrawOverlay(quads, 11.0);
    EXPECT_FALSE(quads.empty());
    EXPECT_FLOAT_EQ(quads[0].color.a, 1.0f);
    quads.clear();
    host.DrawOverlay(quads, 10.0 + engine::sdl::SdlHost::TOAST_SECONDS + 0.1);
    EXPECT_TRUE(quads.empty());
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlWindowTest, ::testing::Values("cpu", "sdl"));

TEST(SdlHostUrls, OnlyWebAndMailSchemesAreOpened) {
    engine::sdl::SdlHost host;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "/usr/bin/xterm", "ssh://host"})
        EXPECT_FALSE(host.OpenURL(url)) << url;
}
