#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/Bitmap.h"
#include "engine/Math.h"

// The working surface the art is painted on: premultiplied float RGBA, shapes as signed distance
// functions (negative inside, in pixels) with one pixel of anti-aliasing. Every painter in game/art
// draws into one and turns it into an engine bitmap once.
namespace game::art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight alpha
};

inline Rgba Hex(unsigned rgb, float alpha = 1.0f) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
            alpha};
}
inline Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Brightness scaled, alpha kept.
inline Rgba Shade(Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// sqrt(x² + y²) without std::hypot's care for overflow, which costs dearly per pixel.
inline float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}
// Coverage of a pixel by a shape at signed distance d.
inline float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// --- signed distances (pixels; negative inside) ---
inline float RoundBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - halfW + radius, qy = std::fabs(y - cy) - halfH + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
// The outward direction of RoundBox at a point (not normalised; zero at the centre).
inline void RoundBoxGradient(float x, float y, float cx, float cy, float halfW, float halfH, float radius,
                             float& gx, float& gy) {
    const float sx = x < cx ? -1.0f : 1.0f, sy = y < cy ? -1.0f : 1.0f;
    const float qx = std::fabs(x - cx) - halfW + radius, qy = std::fabs(y - cy) - halfH + radius;
    if (qx > 0 && qy > 0) {
        gx = sx * qx;
        gy = sy * qy;
    } else if (qx > qy) {
        gx = sx;
        gy = 0;
    } else {
        gx = 0;
        gy = sy;
    }
}
inline float Circle(float x, float y, float cx, float cy, float radius) {
    return Length(x - cx, y - cy) - radius;
}
// A stroke from (ax, ay) to (bx, by) with round caps.
inline float Capsule(float x, float y, float ax, float ay, float bx, float by, float radius) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float h = std::clamp((px * dx + py * dy) / std::max(1e-6f, dx * dx + dy * dy), 0.0f, 1.0f);
    return Length(px - dx * h, py - dy * h) - radius;
}
// A ring of the given thickness between two angles (radians, y down, counter-clockwise on screen
// means decreasing angle); the whole ring when from == to.
float Arc(float x, float y, float cx, float cy, float radius, float thickness, float from, float to);
// A polygon by its corners, in order.
float Polygon(float x, float y, const engine::Vec2* points, size_t count);
inline float Polygon(float x, float y, std::initializer_list<engine::Vec2> points) {
    return Polygon(x, y, points.begin(), points.size());
}

class Raster {
  public:
    Raster(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    const int width;
    const int height;

    // Paints `color(x, y)` wherever `distance(x, y)` says the shape covers, within the shape's
    // bounding box (left, top, right, bottom in pixels).
    template <class Distance, class Colour>
    void Fill(float left, float top, float right, float bottom, Distance distance, Colour color) {
        const int x0 = std::max(0, int(std::floor(left)) - 1), y0 = std::max(0, int(std::floor(top)) - 1);
        const int x1 = std::min(width, int(std::ceil(right)) + 1),
                  y1 = std::min(height, int(std::ceil(bottom)) + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float d = distance(px, py);
                if (d >= 0.5f) continue;
                Over(x, y, color(px, py, d), Cover(d));
            }
        }
    }
    // A soft shadow of a shape: full strength `blur` pixels inside, none `blur` pixels outside.
    template <class Distance>
    void Shadow(float left, float top, float right, float bottom, float blur, Rgba color, Distance distance) {
        Fill(
            left - blur, top - blur, right + blur, bottom + blur,
            [&](float x, float y) { return distance(x, y) - blur; },
            [&](float, float, float shifted) {
                Rgba c = color;
                c.a *= 1.0f - Smooth(-blur, blur, shifted + blur);
                return c;
            });
    }
    // Composites a straight-alpha colour with extra coverage over one pixel.
    void Over(int x, int y, Rgba c, float coverage) {
        const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        if (a <= 0.0f) return;
        float* p = &pixels[size_t(y) * size_t(width) + size_t(x)].r;
        const float keep = 1.0f - a;
        p[0] = c.r * a + p[0] * keep;
        p[1] = c.g * a + p[1] * keep;
        p[2] = c.b * a + p[2] * keep;
        p[3] = a + p[3] * keep;
    }
    // Multiplies the alpha of every pixel by mask(x, y) (cut-outs, fades).
    template <class Mask>
    void MaskAlpha(Mask mask) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgba& p = pixels[size_t(y) * size_t(width) + size_t(x)];
                const float k = std::clamp(mask(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
                p.r *= k;
                p.g *= k;
                p.b *= k;
                p.a *= k;
            }
    }
    // Composites another raster over this one with its top-left corner at (x, y).
    void Draw(const Raster& source, int x, int y);
    std::shared_ptr<engine::Bitmap> ToBitmap() const;

  private:
    std::vector<Rgba> pixels;  // premultiplied while painting
};

}  // namespace game::art
