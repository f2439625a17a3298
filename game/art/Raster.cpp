/*
 * Measures distances to arcs and polygons, composites one surface onto another and converts a
 * finished surface to packed 8-bit pixels. The distance functions keep no state, so a painter can
 * call them for each pixel inside Raster::Fill. Colour stays premultiplied through Draw and is
 * divided by alpha only in ToBitmap, which leaves the raster unchanged.
 */
#include "art/Raster.h"

namespace game::art {

float Arc(float x, float y, float cx, float cy, float radius, float thickness, float from, float to) {
    const float dx = x - cx, dy = y - cy;
    const float ring = std::fabs(Length(dx, dy) - radius) - thickness * 0.5f;
    if (from == to) return ring;
    float angle = std::atan2(dy, dx);
    // Inside the sweep: the ring; outside: the distance to the nearer end cap.
    auto inSweep = [&](float a) {
        // A sweep may pass the zero angle: from 3 to 1 gives -2, which one added turn lifts to
        // about 4.28.
        float span = to - from;
        while (span < 0) span += 2 * engine::PI;
        float rel = a - from;
        while (rel < 0) rel += 2 * engine::PI;
        while (rel >= 2 * engine::PI) rel -= 2 * engine::PI;
        return rel <= span;
    };
    if (inSweep(angle)) return ring;
    const float ax = cx + std::cos(from) * radius, ay = cy + std::sin(from) * radius;
    const float bx = cx + std::cos(to) * radius, by = cy + std::sin(to) * radius;
    return std::min(Length(x - ax, y - ay), Length(x - bx, y - by)) - thickness * 0.5f;
}

float Polygon(float x, float y, const engine::Vec2* v, size_t n) {
    // Fewer than three corners enclose nothing; at this huge distance Cover gives 0.
    if (n < 3) return 1e9f;
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    // j trails i and starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float h = std::clamp((wx * ex + wy * ey) / std::max(1e-6f, ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        // Each edge that crosses the point's horizontal ray flips the sign; an odd count means
        // inside, whichever way the corners wind.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

void Raster::Draw(const Raster& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < source.width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= width) continue;
            const Rgba& s = source.pixels[size_t(sy) * size_t(source.width) + size_t(sx)];
            if (s.a <= 0.0f) continue;
            Rgba& d = pixels[size_t(dy) * size_t(width) + size_t(dx)];
            // The source colour already carries its alpha, so only the destination is scaled.
            const float keep = 1.0f - s.a;
            d = {s.r + d.r * keep, s.g + d.g * keep, s.b + d.b * keep, s.a + d.a * keep};
        }
    }
}

std::shared_ptr<engine::Bitmap> Raster::ToBitmap() const {
    auto bitmap = std::make_shared<engine::Bitmap>(width, height);
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& p = pixels[i];
        // Nearly transparent pixels get zero colour instead of a division by almost nothing. Red
        // 0.25 at alpha 0.5 becomes 0.5, stored as 128.
        const float inv = p.a > 1e-5f ? 1.0f / p.a : 0.0f;
        bitmap->pixels[i] =
            engine::Bitmap::Pack(byte(p.r * inv), byte(p.g * inv), byte(p.b * inv), byte(p.a));
    }
    bitmap->version = 1;
    return bitmap;
}

}  // namespace game::art
