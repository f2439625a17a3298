/*
 * Shows one message at a time as two quads: a panel painted once at construction and the text
 * rasterized over it. Show only stores the text and raises a flag; the next DrawOverlay stamps the
 * start time, so the clock comes from the caller alone. A new message replaces the current one and
 * restarts its time.
 */
#include "engine/render/Toast.h"

#include <algorithm>
#include <cmath>

#include "engine/TextRaster.h"

namespace engine::render {

namespace {

constexpr float TOAST_WIDTH = 760.0f;
constexpr float TOAST_HEIGHT = 120.0f;
// In canvas units, y up from the centre: the panel spans -700 to -580.
constexpr float TOAST_Y = -640.0f;
constexpr double TOAST_FADE = 0.25;

// A rounded, dark, slightly translucent pill for the toast's background.
std::shared_ptr<Bitmap> PaintPanel(int w, int h) {
    auto bitmap = std::make_shared<Bitmap>(w, h);
    const float radius = float(h) * 0.5f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // The nearest point on the line joining the two cap centres, x 60 to 700 for a 760 by
            // 120 panel. A width below the height would cross the clamp's bounds.
            const float cx = std::clamp(px, radius, float(w) - radius);
            const float d = std::hypot(px - cx, py - radius);
            const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            bitmap->At(x, y) = Bitmap::Pack(40, 26, 16, uint8_t(coverage * 225.0f));
        }
    }
    bitmap->version = 1;
    return bitmap;
}

}  // namespace

Toast::Toast() : panel(PaintPanel(int(TOAST_WIDTH), int(TOAST_HEIGHT))) {
    label.fontSize = 44.0f;
    label.color = Color::Hex(0xFFF4E0);
    label.alignment = TextAlign::MiddleCenter;
}

void Toast::Show(const std::string& text) {
    label.text = text;
    pending = true;
}

void Toast::DrawOverlay(std::vector<DrawQuad>& out, double seconds) {
    if (pending) {
        shownAt = seconds;
        pending = false;
    }
    if (shownAt < 0 || label.text.empty()) return;
    const double age = seconds - shownAt;
    if (age > SECONDS) {
        shownAt = -1.0;
        return;
    }
    // The nearer end of the toast's life sets the fade: ages 0.1 and 2.4 both give 0.4.
    const float alpha = float(std::clamp(std::min(age, SECONDS - age) / TOAST_FADE, 0.0, 1.0));
    auto quad = [&](const Bitmap* bitmap, float w, float h) {
        DrawQuad q;
        q.bitmap = bitmap;
        q.corners[0] = {-w * 0.5f, TOAST_Y - h * 0.5f};
        q.corners[1] = {w * 0.5f, TOAST_Y - h * 0.5f};
        q.corners[2] = {w * 0.5f, TOAST_Y + h * 0.5f};
        q.corners[3] = {-w * 0.5f, TOAST_Y + h * 0.5f};
        q.color = Color{1, 1, 1, alpha};
        out.push_back(q);
    };
    quad(panel.get(), TOAST_WIDTH, TOAST_HEIGHT);
    if (text::Rasterize(label, {TOAST_WIDTH - 60.0f, TOAST_HEIGHT - 20.0f}) && label.cache)
        quad(label.cache.get(), float(label.cache->width), float(label.cache->height));
}

}  // namespace engine::render
