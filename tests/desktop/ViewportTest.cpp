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
