#include "art/Painters.h"

// The tutorial hand: a white glove pointing up with its index finger, the fingertip near the upper
// left (the hand sits down and right of the point it shows), open and pressing.
namespace game::art {

namespace {

constexpr int WIDTH = 160, HEIGHT = 200;

float HandShape(float x, float y, bool pressing) {
    const float tipY = pressing ? 40.0f : 22.0f;
    const float finger = Capsule(x, y, 54, tipY + 14, 64, 104, 15);
    const float palm = RoundBox(x, y, 92, 138, 40, 38, 22);
    const float knuckles =
        std::min(std::min(Circle(x, y, 88, 104, 16), Circle(x, y, 110, 108, 15)), Circle(x, y, 128, 120, 13));
    const float thumb = Capsule(x, y, 46, 124, 66, 150, 14);
    return std::min(std::min(finger, palm), std::min(knuckles, thumb));
}

PaintedSprite Hand(const std::string& name, bool pressing) {
    Raster r(WIDTH, HEIGHT);
    auto shape = [pressing](float x, float y) { return HandShape(x, y, pressing); };
    r.Shadow(0, 0, WIDTH, HEIGHT, 4, Hex(0x1A0C04, 0.35f),
             [&](float x, float y) { return shape(x - 5, y - 6); });
    r.Fill(
        0, 0, WIDTH, HEIGHT, [&](float x, float y) { return RoundBox(x, y, 96, 182, 38, 14, 6); },
        [](float, float y, float) { return Mix(Hex(0xE8843A), Hex(0xC3622A), (y - 168) / 28); });
    r.Fill(
        0, 0, WIDTH, HEIGHT, [&](float x, float y) { return shape(x, y) - 3.5f; },
        [](float, float, float) { return Hex(0x4A2812); });
    r.Fill(0, 0, WIDTH, HEIGHT, shape, [&](float x, float y, float d) {
        // Lit from the upper left; creases where the folded fingers meet.
        Rgba c = Mix(Hex(0xFFFDF7), Hex(0xE9DCCB), std::clamp((x + y - 60) / 240.0f, 0.0f, 1.0f));
        if (d > -3) c = Shade(c, 0.9f);
        const float crease =
            std::min(std::fabs(Circle(x, y, 88, 104, 16)), std::fabs(Circle(x, y, 110, 108, 15)));
        if (y > 110 && y < 124 && crease < 1.5f) c = Shade(c, 0.82f);
        return c;
    });
    return {name, r.ToBitmap()};
}

}  // namespace

void PaintHand(SpriteList& out) {
    out.push_back(Hand("guide_hand", false));
    out.push_back(Hand("guide_hand_click", true));
}

}  // namespace game::art
