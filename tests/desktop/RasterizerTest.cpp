#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Rasterizer.h"

using engine::Bitmap;
using engine::Color;
using engine::render::ClipRect;
using engine::render::Cover;
using engine::render::Framebuffer;
using engine::render::PixelQuad;
using engine::render::Rasterizer;
using engine::render::Stretch;
using engine::render::Texture;

namespace {

struct Canvas {
    std::vector<uint32_t> pixels;
    Framebuffer fb;
    Canvas(int w, int h, uint32_t fill = 0xFF000000u) : pixels(size_t(w) * size_t(h), fill) {
        fb = {pixels.data(), w, h, w};
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(fb.width) + size_t(x)]; }
};

PixelQuad Rect(float x0, float y0, float x1, float y1, Color color = Color::White()) {
    // Bottom-left, bottom-right, top-right, top-left with y down.
    return {{x0, x1, x1, x0}, {y1, y1, y0, y0}, {0, 0}, {1, 1}, color};
}

PixelQuad Turned(float cx, float cy, float half, float degrees) {
    const float r = degrees * engine::DEG2RAD, c = std::cos(r), s = std::sin(r);
    PixelQuad q{};
    const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
    for (int i = 0; i < 4; ++i) {
        q.x[i] = cx + corners[i][0] * c - corners[i][1] * s;
        q.y[i] = cy + corners[i][0] * s + corners[i][1] * c;
    }
    q.uvMax = {1, 1};
    q.color = Color::White();
    return q;
}

// Whether pixel (x, y)'s centre lies inside a convex quad (either winding).
bool CentreInside(const PixelQuad& q, int x, int y) {
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float cross = (q.x[j] - q.x[i]) * (py - q.y[i]) - (q.y[j] - q.y[i]) * (px - q.x[i]);
        positive += cross > 0;
        negative += cross < 0;
    }
    return positive == 4 || negative == 4;
}

Texture Checker(int size) {
    Bitmap b(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.At(x, y) = ((x + y) % 2 == 0) ? Bitmap::Pack(255, 255, 255, 255) : Bitmap::Pack(0, 0, 255, 128);
    return Texture::FromBitmap(b);
}

}  // namespace

// The frame is drawn in stripes by several threads; any split must give the pixels of one pass.
TEST(Rasterizer, StripesDrawTheSamePixelsAsOnePass) {
    const Texture texture = Checker(8);
    const Texture resampled = texture.Resampled(0, 0, 8, 8, 40, 40);
    struct Case {
        const char* what;
        PixelQuad quad;
        const Texture* scaled;
        bool flat;
    } cases[] = {
        {"upright, nearest texels", Rect(3.3f, 5.6f, 51.2f, 40.1f), nullptr, false},
        {"upright, resampled copy", Rect(10, 10, 50, 50), &resampled, false},
        {"turned", Turned(30, 30, 20, 33), nullptr, false},
        {"turned and tinted",
         [] {
             auto q = Turned(30, 30, 25, -70);
             q.color = {1, 0.5f, 0.2f, 0.6f};
             return q;
         }(),
         nullptr, false},
        {"flat and turned",
         [] {
             auto q = Turned(31, 29, 18, 12);
             q.color = {0.2f, 0.9f, 0.1f, 0.5f};
             return q;
         }(),
         nullptr, true},
    };
    for (const Case& c : cases) {
        Canvas whole(64, 64), striped(64, 64);
        auto draw = [&](Canvas& canvas, const ClipRect& clip) {
            if (c.flat)
                Rasterizer::DrawFlat(canvas.fb, clip, c.quad);
            else
                Rasterizer::DrawTextured(canvas.fb, clip, c.quad, texture, c.scaled);
        };
        draw(whole, {0, 0, 64, 64});
        for (int top = 0; top < 64; top += 7) draw(striped, {0, top, 64, std::min(64, top + 7)});
        EXPECT_EQ(whole.pixels, striped.pixels) << c.what;
        // And something was drawn at all.
        EXPECT_NE(whole.At(30, 30), 0xFF000000u) << c.what;
    }
}

TEST(Rasterizer, BlendsPremultipliedAndKeepsInsideTheClip) {
    Bitmap half(1, 1, Bitmap::Pack(255, 255, 255, 128));
    const Texture texture = Texture::FromBitmap(half);
    Canvas canvas(8, 8);
    Rasterizer::DrawTextured(canvas.fb, {0, 0, 4, 8}, Rect(0, 0, 8, 8), texture, nullptr);
    EXPECT_NEAR(int(canvas.At(1, 1) & 0xFF), 128, 1);  // half white over black
    EXPECT_EQ(canvas.At(6, 1), 0xFF000000u);           // outside the clip: untouched
    Rasterizer::DrawFlat(canvas.fb, {0, 0, 8, 8}, Rect(0, 0, 8, 8, {1, 0, 0, 1}));
    EXPECT_EQ(canvas.At(6, 6), 0xFFFF0000u);  // opaque red covers
    Canvas tinted(2, 2);
    Rasterizer::DrawTextured(tinted.fb, {0, 0, 2, 2}, Rect(0, 0, 2, 2, {0, 1, 0, 1}),
                             Texture::FromBitmap(Bitmap(1, 1, 0xFFFFFFFFu)), nullptr);
    EXPECT_EQ(tinted.At(0, 0), 0xFF00FF00u);  // a white texel takes the tint
}

TEST(Rasterizer, ResamplingAveragesWithoutDarkFringes) {
    // Shrinking averages the texels covered.
    Bitmap checker(2, 2);
    checker.At(0, 0) = checker.At(1, 1) = Bitmap::Pack(255, 255, 255, 255);
    checker.At(1, 0) = checker.At(0, 1) = Bitmap::Pack(0, 0, 0, 255);
    const Texture grey = Texture::FromBitmap(checker).Resampled(0, 0, 2, 2, 1, 1);
    EXPECT_NEAR(int(grey.pixels[0] & 0xFF), 128, 1);
    // Red beside nothing: the edge is red at half coverage, not a brown mix with the empty texel.
    Bitmap edge(2, 1);
    edge.At(0, 0) = Bitmap::Pack(255, 0, 0, 255);
    edge.At(1, 0) = Bitmap::Pack(0, 255, 0, 0);
    const Texture shrunk = Texture::FromBitmap(edge).Resampled(0, 0, 2, 1, 1, 1);
    const uint32_t p = shrunk.pixels[0];
    EXPECT_NEAR(int(p >> 24), 128, 1);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1);  // premultiplied: all of the alpha is red
    EXPECT_EQ(int((p >> 8) & 0xFF), 0);
    // Growing keeps a flat colour flat.
    const Texture flat =
        Texture::FromBitmap(Bitmap(3, 3, Bitmap::Pack(10, 20, 30, 255))).Resampled(0, 0, 3, 3, 17, 9);
    for (uint32_t q : flat.pixels) EXPECT_EQ(q, 0xFF0A141Eu);
    EXPECT_TRUE(flat.opaque);
}

// Every colour at every alpha, premultiplied and rounded as (c * a + 127) / 255, red and blue
// swapped into 0xAARRGGBB; opaque only when every texel is.
TEST(Rasterizer, TexturesPremultiplyEveryColourAtEveryAlpha) {
    Bitmap b(256, 256);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) b.At(c, a) = Bitmap::Pack(uint8_t(c), uint8_t(255 - c), uint8_t(c / 3), uint8_t(a));
    const Texture t = Texture::FromBitmap(b);
    auto mul = [](int c, int a) { return uint32_t((c * a + 127) / 255); };
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const uint32_t want = (uint32_t(a) << 24) | (mul(c, a) << 16) | (mul(255 - c, a) << 8) | mul(c / 3, a);
            ASSERT_EQ(t.pixels[size_t(a) * 256 + size_t(c)], want) << "colour " << c << " alpha " << a;
        }
    }
    EXPECT_FALSE(t.opaque);
    Bitmap solid(7, 3, Bitmap::Pack(1, 2, 3, 255));
    EXPECT_TRUE(Texture::FromBitmap(solid).opaque);
    solid.At(6, 2) = Bitmap::Pack(1, 2, 3, 254);  // the last texel, past the four-at-a-time part
    EXPECT_FALSE(Texture::FromBitmap(solid).opaque);
}

// Against a plain filter in floating point (box when shrinking, tent when growing, edge texels
// repeated): within one level everywhere, for shrinking, growing and a region of the texture.
TEST(Rasterizer, ResamplingMatchesAPlainFilterWithinOneLevel) {
    Bitmap b(40, 30);
    uint32_t seed = 12345;
    for (uint32_t& p : b.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed | 0x40000000u;  // any colour, alpha at least 64
    }
    const Texture t = Texture::FromBitmap(b);
    struct Case {
        int sx, sy, sw, sh, dw, dh;
    } cases[] = {{0, 0, 40, 30, 31, 23}, {0, 0, 40, 30, 97, 61}, {0, 0, 40, 30, 3, 2}, {5, 7, 10, 12, 23, 5}};
    auto taps = [](int start, int length, int out, int limit, int j) {
        std::vector<std::pair<int, double>> list;
        const double scale = double(length) / double(out);
        if (scale > 1) {
            const double a = j * scale, b = a + scale;
            for (int i = int(std::floor(a)); i < int(std::ceil(b)); ++i) {
                const double w = std::min(b, i + 1.0) - std::max(a, double(i));
                if (w > 0) list.push_back({std::clamp(start + i, 0, limit - 1), w / scale});
            }
        } else {
            const double centre = (j + 0.5) * scale - 0.5;
            const int i = int(std::floor(centre));
            list.push_back({std::clamp(start + i, 0, limit - 1), 1 - (centre - i)});
            list.push_back({std::clamp(start + i + 1, 0, limit - 1), centre - i});
        }
        return list;
    };
    for (const Case& c : cases) {
        const Texture r = t.Resampled(c.sx, c.sy, c.sw, c.sh, c.dw, c.dh);
        ASSERT_EQ(r.width, c.dw);
        ASSERT_EQ(r.height, c.dh);
        for (int y = 0; y < c.dh; ++y) {
            for (int x = 0; x < c.dw; ++x) {
                for (int shift = 0; shift < 32; shift += 8) {
                    double want = 0;
                    for (auto [row, wy] : taps(c.sy, c.sh, c.dh, t.height, y))
                        for (auto [column, wx] : taps(c.sx, c.sw, c.dw, t.width, x))
                            want += wx * wy * double((t.pixels[size_t(row) * 40 + size_t(column)] >> shift) & 255);
                    const int got = int((r.pixels[size_t(y) * size_t(c.dw) + size_t(x)] >> shift) & 255);
                    ASSERT_NEAR(got, want, 1.0) << c.dw << "x" << c.dh << " at " << x << "," << y << " bits " << shift;
                }
            }
        }
    }
}

// A quad drawn before an opaque one leaves alone the pixels the opaque one will cover (a shadow
// under its block): the same picture as drawing both whole, for turned, mirrored, upright and
// part-of-texture quads, and quads whose picture has no opaque middle.
TEST(Rasterizer, PixelsHiddenByTheNextQuadAreSkippedWithoutChangingThePicture) {
    auto rounded = [](int w, int h, int radius) {
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float dx = std::max({float(radius - x), float(x - (w - 1 - radius)), 0.0f});
                const float dy = std::max({float(radius - y), float(y - (h - 1 - radius)), 0.0f});
                const float d = std::sqrt(dx * dx + dy * dy);
                b.At(x, y) = Bitmap::Pack(uint8_t(x * 7), uint8_t(y * 5), 90, d < float(radius) - 2 ? 255 : d < float(radius) ? 128 : 0);
            }
        }
        return Texture::FromBitmap(b);
    };
    const Texture block = rounded(40, 30, 6), checker = Checker(8);
    const Texture shadow = Texture::FromBitmap(Bitmap(8, 8, Bitmap::Pack(0, 0, 0, 100)));
    auto mirrored = [](PixelQuad q) {
        std::swap(q.x[0], q.x[1]), std::swap(q.y[0], q.y[1]), std::swap(q.x[2], q.x[3]), std::swap(q.y[2], q.y[3]);
        return q;
    };
    auto partOf = [](PixelQuad q) {
        q.uvMin = {0.3f, 0.1f}, q.uvMax = {0.8f, 0.95f};
        return q;
    };
    struct Case {
        const char* what;
        PixelQuad quad;
        const Texture* texture;
        bool hides;
    } cases[] = {
        {"turned", Turned(32, 32, 22, 33), &block, true},
        {"turned a little", Turned(31.5f, 30.2f, 25, 2), &block, true},
        {"mirrored", mirrored(Turned(30, 33, 20, -61)), &block, true},
        {"upright", Rect(6.5f, 9.25f, 57, 50.5f), &block, true},
        {"part of the texture, turned", partOf(Turned(32, 32, 26, 71)), &block, true},
        {"no opaque middle", Turned(32, 32, 22, 10), &checker, false},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Where the part taken cuts through the opaque middle, the middle reaches the quad's edges:
    // every angle, off the pixel grid.
    for (int degrees = 0; degrees < 360; degrees += 7)
        all.push_back({"part of the texture at many angles",
                       partOf(Turned(32 + float(degrees % 10) / 10, 31 + float(degrees % 7) / 7, 20 + float(degrees % 9), float(degrees))),
                       &block, true});
    for (const Case& c : all) {
        PixelQuad under = c.quad;
        for (int i = 0; i < 4; ++i) under.x[i] += 3, under.y[i] += 4;
        under.uvMin = {0, 0}, under.uvMax = {1, 1};
        Cover cover;
        PixelQuad core;
        ASSERT_EQ(Rasterizer::OpaqueCore(c.quad, *c.texture, core), c.hides) << c.what;
        if (c.hides) cover.cores.push_back(core);
        Canvas whole(64, 64, 0xFF808080u), skipped(64, 64, 0xFF808080u), alone(64, 64, 0xFF808080u);
        Rasterizer::DrawTextured(whole.fb, {0, 0, 64, 64}, under, shadow, nullptr);
        Rasterizer::DrawTextured(whole.fb, {0, 0, 64, 64}, c.quad, *c.texture, nullptr);
        for (int top = 0; top < 64; top += 9) {  // in stripes, as the frame is drawn
            const ClipRect clip{0, top, 64, std::min(64, top + 9)};
            Rasterizer::DrawTextured(skipped.fb, clip, under, shadow, nullptr, &cover);
            Rasterizer::DrawTextured(skipped.fb, clip, c.quad, *c.texture, nullptr);
            Rasterizer::DrawTextured(alone.fb, clip, under, shadow, nullptr, &cover);
        }
        EXPECT_EQ(whole.pixels, skipped.pixels) << c.what;
        if (c.hides) {
            EXPECT_EQ(alone.At(32, 32), 0xFF808080u) << c.what << ": the shadow was drawn under the block";
        }
    }
}

// Bands of covered columns cut a quad's rows into the parts left; with the middles of later quads
// too, overlapping one another and the bands in any order along the row, clipped or not; for each
// way a quad is drawn.
TEST(Rasterizer, CoveredColumnsAreLeftAloneAndTheRestDrawn) {
    const Texture texture = Checker(8);
    const Texture resampled = texture.Resampled(0, 0, 8, 8, 48, 40);
    Cover cover;
    auto band = [&](int y0, int y1, const std::vector<std::pair<int, int>>& spans) {
        cover.bands.push_back({y0, y1, cover.spans.size(), spans.size()});
        cover.spans.insert(cover.spans.end(), spans.begin(), spans.end());
    };
    band(10, 20, {{2, 9}, {20, 30}});
    band(20, 31, {{0, 64}});
    band(35, 40, {{40, 45}});
    cover.cores = {Turned(22, 16, 6, 20),  // over the gap between the first band's spans
                   Turned(40, 36, 7, -35), Turned(44, 40, 5, 60), Turned(12, 42, 4, 0.5f)};
    const PixelQuad rect = Rect(4, 6, 52, 46);
    PixelQuad flat = Turned(28, 28, 24, 15);
    flat.color = {0.3f, 0.6f, 0.2f, 0.8f};
    const struct {
        const char* what;
        std::function<void(Canvas&, const ClipRect&, const Cover*)> draw;
    } ways[] = {
        {"a copy", [&](Canvas& c, const ClipRect& clip, const Cover* cv) { Rasterizer::DrawTextured(c.fb, clip, rect, texture, &resampled, cv); }},
        {"texel by texel", [&](Canvas& c, const ClipRect& clip, const Cover* cv) { Rasterizer::DrawTextured(c.fb, clip, rect, texture, nullptr, cv); }},
        {"turned", [&](Canvas& c, const ClipRect& clip, const Cover* cv) { Rasterizer::DrawTextured(c.fb, clip, Turned(30, 28, 26, 40), texture, nullptr, cv); }},
        {"flat", [&](Canvas& c, const ClipRect& clip, const Cover* cv) { Rasterizer::DrawFlat(c.fb, clip, Rect(4, 6, 52, 46, {0.5f, 0.2f, 0.9f, 0.7f}), cv); }},
        {"flat and turned", [&](Canvas& c, const ClipRect& clip, const Cover* cv) { Rasterizer::DrawFlat(c.fb, clip, flat, cv); }},
    };
    for (const auto& way : ways) {
        for (const ClipRect clip : {ClipRect{0, 0, 64, 64}, ClipRect{5, 12, 42, 37}}) {
            Canvas canvas(64, 64, 0xFF000000u), whole(64, 64, 0xFF000000u);
            way.draw(canvas, clip, &cover);
            way.draw(whole, clip, nullptr);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    bool covered = false;
                    for (const PixelQuad& core : cover.cores) covered = covered || CentreInside(core, x, y);
                    for (const auto& b : cover.bands)
                        for (size_t k = b.first; k < b.first + b.count; ++k)
                            covered = covered || (y >= b.y0 && y < b.y1 && x >= cover.spans[k].first && x < cover.spans[k].second);
                    if (covered)
                        ASSERT_EQ(canvas.At(x, y), 0xFF000000u) << way.what << " " << x << "," << y;
                    else
                        ASSERT_EQ(canvas.At(x, y), whole.At(x, y)) << way.what << " " << x << "," << y;
                }
            }
        }
    }
}

// A large grown picture is sampled as it is drawn instead of copied: the pixels of the resampled
// copy, for any growth, part of the texture, tint and clip; and the runs it calls opaque are. A
// copy made through the stretch is the resampled one.
TEST(Rasterizer, StretchedQuadsDrawThePixelsOfTheResampledCopy) {
    Bitmap b(23, 17);
    uint32_t seed = 99;
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 23; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool hole = (x - 15) * (x - 15) + (y - 5) * (y - 5) < 9;  // transparent inside
            b.At(x, y) = (seed & 0x00FFFFFFu) | (hole ? 0x30000000u : x == 0 || y == 16 ? 0x80000000u : 0xFF000000u);
        }
    }
    const Texture holed = Texture::FromBitmap(b);
    for (uint32_t& p : b.pixels) p |= 0xFF000000u;
    const Texture opaque = Texture::FromBitmap(b);
    struct Case {
        const char* what;
        const Texture& texture;
        int sx, sy, sw, sh, w, h;
        Color color;
    } cases[] = {
        {"three times", holed, 0, 0, 23, 17, 69, 51, Color::White()},
        {"not quite twice", holed, 0, 0, 23, 17, 45, 33, Color::White()},
        {"a part, grown unevenly", holed, 4, 3, 11, 9, 50, 41, Color::White()},
        {"faded", holed, 0, 0, 23, 17, 61, 40, Color{1, 1, 1, 0.6f}},
        {"tinted", holed, 2, 0, 20, 17, 58, 52, Color{0.5f, 1, 0.25f, 1}},
        {"opaque", opaque, 0, 0, 23, 17, 71, 50, Color::White()},
        {"opaque, a part, faded", opaque, 3, 2, 15, 12, 47, 39, Color{1, 1, 1, 0.8f}},
    };
    for (const Case& c : cases) {
        const Texture& texture = c.texture;
        const Texture copy = texture.Resampled(c.sx, c.sy, c.sw, c.sh, c.w, c.h);
        Stretch stretch;
        ASSERT_TRUE(Stretch::Of(texture, c.sx, c.sy, c.sw, c.sh, c.w, c.h, stretch)) << c.what;
        PixelQuad q = Rect(3, 5, 3.0f + float(c.w), 5.0f + float(c.h), c.color);
        q.uvMin = {float(c.sx) / 23.0f, float(c.sy) / 17.0f};
        q.uvMax = {float(c.sx + c.sw) / 23.0f, float(c.sy + c.sh) / 17.0f};
        Canvas copied(80, 64, 0xFF204060u), stretched(80, 64, 0xFF204060u);
        for (int top = 0; top < 64; top += 7) {
            const ClipRect clip{0, top, 77, std::min(64, top + 7)};
            Rasterizer::DrawTextured(copied.fb, clip, q, texture, &copy);
            Rasterizer::DrawTextured(stretched.fb, clip, q, texture, nullptr, nullptr, &stretch);
        }
        EXPECT_EQ(copied.pixels, stretched.pixels) << c.what;
        const Texture grown = texture.Grown(stretch);
        EXPECT_EQ(grown.pixels, copy.pixels) << c.what;
        EXPECT_EQ(grown.opaqueRuns, copy.opaqueRuns) << c.what;
        for (int y = 0; y < c.h; ++y) {
            const auto [first, last] = stretch.opaqueRuns[size_t(y)];
            for (int x = first; x < last; ++x)
                ASSERT_EQ(copy.pixels[size_t(y) * size_t(c.w) + size_t(x)] >> 24, 255u) << c.what << " " << x << "," << y;
        }
    }
    Stretch shrunk;
    EXPECT_FALSE(Stretch::Of(holed, 0, 0, 23, 17, 20, 30, shrunk));  // only for growing
}

// Rows are copied where they are opaque and blended at their edges: every texel must still land
// on its own pixel, clipped or not.
TEST(Rasterizer, OneToOneCopiesPutEveryTexelInItsPlace) {
    Bitmap b(10, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) b.At(x, y) = Bitmap::Pack(uint8_t(20 * x), uint8_t(80 * y), 200, 255);
    for (int y = 0; y < 3; ++y) {
        b.At(0, y) = Bitmap::Pack(255, 255, 255, 128);  // a soft left edge
        b.At(9, y) = 0;                                 // nothing on the right
    }
    b.At(4, 1) = Bitmap::Pack(255, 255, 255, 64);  // a hole inside the middle row
    const Texture texture = Texture::FromBitmap(b);
    for (const ClipRect clip : {ClipRect{0, 0, 32, 32}, ClipRect{7, 0, 12, 32}, ClipRect{0, 6, 32, 7}}) {
        Canvas canvas(32, 32, 0xFF000000u);
        Rasterizer::DrawTextured(canvas.fb, clip, Rect(5, 5, 15, 8), texture, &texture);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= std::max(5, clip.x0) && x < std::min(15, clip.x1) &&
                                    y >= std::max(5, clip.y0) && y < std::min(8, clip.y1);
                const uint32_t got = canvas.At(x, y);
                if (!inside) {
                    EXPECT_EQ(got, 0xFF000000u) << x << "," << y;
                    continue;
                }
                const uint32_t texel = texture.pixels[size_t(y - 5) * 10 + size_t(x - 5)];
                if ((texel >> 24) == 255)
                    EXPECT_EQ(got, texel) << x << "," << y;
                else if (texel == 0)
                    EXPECT_EQ(got, 0xFF000000u) << x << "," << y;
                else
                    EXPECT_NE(got, 0xFF000000u) << x << "," << y;
            }
        }
    }
}

// Turned quads have smooth outlines: along an edge that runs off the pixel grid no pixel jumps
// from background to full colour next to its neighbour, both at the quad's own edges and where the
// picture's opaque shape ends inside it. Quads along the grid keep whole pixels.
TEST(Rasterizer, TurnedQuadsHaveSmoothOutlinesAndGridQuadsWholePixels) {
    Bitmap disc(32, 32);  // hard-edged: opaque inside, clear outside, nothing between
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            disc.At(x, y) = std::hypot(float(x) - 15.5f, float(y) - 15.5f) < 13.0f ? 0xFFFFFFFFu : 0u;
    Texture discTexture = Texture::FromBitmap(disc);
    discTexture.FindAlphaEdges();
    const Texture white = Texture::FromBitmap(Bitmap(8, 8, 0xFFFFFFFFu));
    auto mirrored = [](PixelQuad q) {
        std::swap(q.x[0], q.x[1]), std::swap(q.y[0], q.y[1]), std::swap(q.x[2], q.x[3]), std::swap(q.y[2], q.y[3]);
        return q;
    };
    struct Case {
        const char* what;
        PixelQuad quad;
        const Texture* texture;  // none: flat
        bool smooth;             // else every pixel is background or full
    } cases[] = {
        {"flat, turned", Turned(32, 32, 20, 45), nullptr, true},
        {"opaque picture, turned", Turned(32.3f, 31.6f, 20, 135), &white, true},
        {"hard-edged picture, turned and grown", Turned(32, 32, 28, 45), &discTexture, true},
        {"mirrored along the grid", mirrored(Rect(10.4f, 12.7f, 50.2f, 47.5f)), &white, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(64, 64);
        if (c.texture)
            Rasterizer::DrawTextured(canvas.fb, {0, 0, 64, 64}, c.quad, *c.texture, nullptr);
        else
            Rasterizer::DrawFlat(canvas.fb, {0, 0, 64, 64}, c.quad);
        int largestStep = 0, partial = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int v = int(canvas.At(x, y) & 255);
                partial += v != 0 && v != 255;
                if (x > 0) largestStep = std::max(largestStep, std::abs(v - int(canvas.At(x - 1, y) & 255)));
                if (y > 0) largestStep = std::max(largestStep, std::abs(v - int(canvas.At(x, y - 1) & 255)));
            }
        }
        if (c.smooth) {
            EXPECT_GT(partial, 0);
            EXPECT_LT(largestStep, 200);
        } else {
            EXPECT_EQ(partial, 0);
            EXPECT_EQ(largestStep, 255);
        }
    }
}

// The loops that take four pixels at a time must draw exactly what the plain ones do, where they
// could part: runs of opaque or empty texels beside blended ones, colours at their alpha, rows
// whose width is not a multiple of four, clips ending anywhere, marked outlines, stretches.
TEST(Rasterizer, FourAtATimeDrawsThePixelsOfThePlainLoops) {
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Straight-alpha texels: alpha 0, 255 or anything, in runs, colours anywhere (premultiplied
    // they reach their alpha).
    auto picture = [&](int w, int h, int kind) {
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t r = next() >> 8;
                uint32_t alpha = 255;
                if (kind == 1) alpha = (x / 3 + y) % 3 == 0 ? 0 : (x / 5 + y / 2) % 2 ? 255 : (r >> 16) & 255;
                if (kind == 2) alpha = (r >> 16) & 255;
                const bool inside = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 5;
                if (kind == 3) alpha = inside ? 255 : 0;  // a sharp outline, which turned quads filter
                b.At(x, y) = (r & 0xFFFFFFu) | (kind == 0 && x % 7 == 0 ? 0xFFFFFFu : 0) | (alpha << 24);
            }
        }
        return Texture::FromBitmap(b);
    };
    struct Source {
        const char* what;
        Texture texture;
    };
    std::vector<Source> sources = {{"opaque", picture(21, 19, 0)},
                                   {"runs of empty, opaque and blended", picture(37, 23, 1)},
                                   {"any alpha", picture(13, 29, 2)},
                                   {"outlined", picture(33, 33, 3)},
                                   {"one texel wide", picture(1, 9, 1)},
                                   {"odd", picture(5, 3, 2)}};
    for (Source& s : sources) s.texture.FindAlphaEdges();
    ASSERT_FALSE(sources[3].texture.marked.empty());
    const Color colors[] = {Color::White(), Color{1, 1, 1, 0.55f}, Color{0.3f, 1, 0.7f, 0.9f}, Color{1, 1, 1, 0.002f}};
    const ClipRect clips[] = {{0, 0, 67, 61}, {3, 1, 58, 60}, {5, 7, 6, 50}, {1, 2, 38, 9}, {0, 30, 67, 31}};
    // The canvas: every premultiplied extreme under the quads.
    std::vector<uint32_t> under(size_t(67) * 61);
    for (size_t i = 0; i < under.size(); ++i) {
        const uint32_t a = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : next() >> 24;
        const uint32_t c = i % 3 == 0 ? a : (next() & 255) * a / 255;
        under[i] = (a << 24) | (c << 16) | ((a - c / 2) << 8) | (i % 2 ? c : a);
    }
    // Columns covered by later quads split rows into parts starting anywhere.
    Cover cover;
    cover.bands = {{4, 40, 0, 2}, {40, 52, 2, 1}};
    cover.spans = {{7, 12}, {30, 33}, {0, 26}};
    auto both = [&](const std::function<void(Framebuffer&)>& draw, const std::string& what) {
        std::vector<uint32_t> plain = under, vector = under;
        Framebuffer a{plain.data(), 67, 61, 67}, b{vector.data(), 67, 61, 67};
        Rasterizer::UseVectorPaths(false);
        draw(a);
        Rasterizer::UseVectorPaths(true);
        draw(b);
        const size_t at = size_t(std::mismatch(plain.begin(), plain.end(), vector.begin()).first - plain.begin());
        ASSERT_EQ(at, plain.size()) << what << ": pixel " << at % 67 << "," << at / 67 << std::hex << " plain "
                                    << plain[std::min(at, plain.size() - 1)] << " four at a time "
                                    << vector[std::min(at, plain.size() - 1)];
    };
    for (const Source& s : sources) {
        for (const Color& color : colors) {
            for (const ClipRect& clip : clips) {
                const std::string what = std::string(s.what) + ", colour " + std::to_string(color.g) + " " +
                                         std::to_string(color.a) + ", clip " + std::to_string(clip.x0) + "-" +
                                         std::to_string(clip.x1);
                for (float degrees : {0.0f, 9.0f, 33.0f, 90.0f, 151.0f, 270.0f}) {
                    PixelQuad q = Turned(31.3f, 29.6f, 23.7f, degrees);
                    both([&](Framebuffer& fb) { Rasterizer::DrawTextured(fb, clip, q, s.texture, nullptr); },
                         what + ", turned " + std::to_string(degrees));
                    both([&](Framebuffer& fb) { Rasterizer::DrawTextured(fb, clip, q, s.texture, nullptr, &cover); },
                         what + ", turned and covered " + std::to_string(degrees));
                    q.color = color;
                    both([&](Framebuffer& fb) { Rasterizer::DrawFlat(fb, clip, q); }, what + ", flat");
                }
                // Upright: each column's nearest texel, a copy one to one, and a stretch.
                const PixelQuad upright = Rect(2.5f, 1.0f, 61.0f, 58.0f, color);
                both([&](Framebuffer& fb) { Rasterizer::DrawTextured(fb, clip, upright, s.texture, nullptr); },
                     what + ", upright");
                const PixelQuad whole = Rect(3, 1, 64, 58, color);
                const Texture copy = s.texture.Resampled(0, 0, s.texture.width, s.texture.height, 61, 57);
                both([&](Framebuffer& fb) { Rasterizer::DrawTextured(fb, clip, whole, s.texture, &copy); },
                     what + ", copied");
                Stretch stretch;
                if (Stretch::Of(s.texture, 0, 0, s.texture.width, s.texture.height, 61, 57, stretch)) {
                    both([&](Framebuffer& fb) {
                        Rasterizer::DrawTextured(fb, clip, whole, s.texture, nullptr, nullptr, &stretch);
                    }, what + ", stretched");
                    both([&](Framebuffer& fb) {
                        Rasterizer::DrawTextured(fb, clip, whole, s.texture, nullptr, &cover, &stretch);
                    }, what + ", stretched and covered");
                }
                // From a part: no texel clamped at the part's left and top, where texels side by side
                // are read in one load.
                if (Stretch::Of(s.texture, 1, 1, s.texture.width - 1, s.texture.height - 1, 61, 57, stretch)) {
                    both([&](Framebuffer& fb) {
                        Rasterizer::DrawTextured(fb, clip, whole, s.texture, nullptr, nullptr, &stretch);
                    }, what + ", stretched from a part");
                }
            }
        }
        // The textures the loops make: resampled down and up, and premultiplied from a bitmap.
        Rasterizer::UseVectorPaths(false);
        const Texture down = s.texture.Resampled(0, 0, s.texture.width, s.texture.height, 7, 5);
        const Texture up = s.texture.Resampled(1 % s.texture.width, 0, s.texture.width, s.texture.height, 45, 38);
        Rasterizer::UseVectorPaths(true);
        EXPECT_EQ(down.pixels, s.texture.Resampled(0, 0, s.texture.width, s.texture.height, 7, 5).pixels) << s.what;
        EXPECT_EQ(up.pixels, s.texture.Resampled(1 % s.texture.width, 0, s.texture.width, s.texture.height, 45, 38).pixels)
            << s.what;
    }
    Bitmap any(19, 3);
    for (uint32_t& p : any.pixels) p = next();
    any.pixels[0] = 0xFFFFFFFFu, any.pixels[1] = 0x00FFFFFFu, any.pixels[2] = 0xFF000000u, any.pixels[3] = 0;
    Rasterizer::UseVectorPaths(false);
    const Texture plain = Texture::FromBitmap(any);
    Rasterizer::UseVectorPaths(true);
    EXPECT_EQ(plain.pixels, Texture::FromBitmap(any).pixels);
}
