#include <gtest/gtest.h>

#include "engine/render/Viewport.h"

using engine::Vec2;
using engine::render::Viewport;

namespace {

Viewport Window(int w, int h, float pointsToPixels = 1.0f) {
    Viewport v;
    v.pixelWidth = w;
    v.pixelHeight = h;
    v.pointsToPixels = pointsToPixels;
    return v;
}

}  // namespace

// Where the canvas lands in windows of every shape: fitted whole, centred, bars on the long side.
TEST(Viewport, LetterboxesTheCanvasInAnyWindow) {
    struct Case {
        int w, h;
        float scale, left, top;
    } cases[] = {
        {1080, 1920, 1.0f, 0, 0},           // exact
        {540, 960, 0.5f, 0, 0},             // same shape, smaller
        {1000, 960, 0.5f, 230, 0},          // wider: bars left and right
        {540, 1200, 0.5f, 0, 120},          // taller: bars above and below
        {1920, 1080, 0.5625f, 656.25f, 0},  // landscape monitor
    };
    for (const Case& c : cases) {
        const Viewport v = Window(c.w, c.h);
        float x, y, w, h;
        v.CanvasRect(x, y, w, h);
        EXPECT_FLOAT_EQ(v.Scale(), c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(x, c.left) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(y, c.top) << c.w << "x" << c.h;
        // The canvas corners map onto the rectangle's corners (y up in the canvas, down on screen).
        const Vec2 topLeft = v.CanvasToPixel({-540, 960});
        EXPECT_NEAR(topLeft.x, c.left, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(topLeft.y, c.top, 1e-3) << c.w << "x" << c.h;
    }
}

// A phone's safe area: the canvas fits between margins and stays centred, and a margin the bars
// already clear changes nothing.
TEST(Viewport, KeepsTheCanvasBetweenTheSafeMargins) {
    struct Case {
        int w, h;
        float marginX, marginY;
        float scale, left, top;
    } cases[] = {
        {1080, 1920, 0, 0, 1.0f, 0, 0},      // no margins: as before
        {1080, 1920, 0, 96, 0.9f, 54, 96},   // a notch above a screen of the canvas's shape
        {1080, 2340, 0, 141, 1.0f, 0, 210},  // a tall phone: the bars are deeper than the notch
        {1080, 2340, 0, 300, 0.90625f, 50.625f, 300},
        {1560, 1920, 240, 0, 1.0f, 240, 0},  // rounded corners beside a wide screen
    };
    for (const Case& c : cases) {
        Viewport v = Window(c.w, c.h);
        v.marginX = c.marginX;
        v.marginY = c.marginY;
        float x, y, w, h;
        v.CanvasRect(x, y, w, h);
        EXPECT_NEAR(v.Scale(), c.scale, 1e-3) << c.w << "x" << c.h << " " << c.marginY;
        EXPECT_NEAR(x, c.left, 0.1) << c.w << "x" << c.h << " " << c.marginY;
        EXPECT_NEAR(y, c.top, 0.1) << c.w << "x" << c.h << " " << c.marginY;
        EXPECT_GE(x + 1e-3f, c.marginX);
        EXPECT_GE(y + 1e-3f, c.marginY);
        EXPECT_LE(x + w, float(c.w) - c.marginX + 1e-3f);
        EXPECT_LE(y + h, float(c.h) - c.marginY + 1e-3f);
        // A press lands where the pixel is drawn.
        const Vec2 back = v.PixelToCanvas(v.CanvasToPixel({-300, 700}));
        EXPECT_NEAR(back.x, -300, 1e-2);
        EXPECT_NEAR(back.y, 700, 1e-2);
    }
    // Margins that leave no room give a usable scale, not a negative one.
    Viewport squeezed = Window(100, 100);
    squeezed.marginX = squeezed.marginY = 80;
    EXPECT_GT(squeezed.Scale(), 0.0f);
}

TEST(Viewport, PointerPointsRoundTripThroughHighDensityScreens) {
    for (float density : {1.0f, 1.5f, 2.0f}) {
        const Viewport v = Window(int(720 * density), int(1280 * density), density);
        for (Vec2 canvas : {Vec2{0, 0}, Vec2{-540, 960}, Vec2{300, -700}, Vec2{-47, 12.5f}}) {
            const Vec2 point = v.CanvasToPoint(canvas);
            const Vec2 back = v.PointToCanvas(point);
            EXPECT_NEAR(back.x, canvas.x, 1e-3) << density;
            EXPECT_NEAR(back.y, canvas.y, 1e-3) << density;
        }
        // The window's centre in points is the canvas origin whatever the density.
        const Vec2 centre = v.PointToCanvas({360, 640});
        EXPECT_NEAR(centre.x, 0, 1e-3);
        EXPECT_NEAR(centre.y, 0, 1e-3);
    }
}

TEST(Viewport, DegenerateWindowDoesNotDivideByZero) {
    const Viewport v = Window(0, 0);
    EXPECT_FLOAT_EQ(v.Scale(), 1.0f);
    const Vec2 p = v.PixelToCanvas({10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}
