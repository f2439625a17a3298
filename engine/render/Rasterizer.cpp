#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace engine::render {
namespace {

// Off only in tests, which draw every case both ways and compare.
std::atomic<bool> vectorPaths{true};
inline bool Vector() { return vectorPaths.load(std::memory_order_relaxed); }

// The quad's colour as multipliers of a premultiplied texel (0..256 each).
struct Tint {
    uint32_t r = 256, g = 256, b = 256, a = 256;
    bool white = true;
    bool uniform = true;
    explicit Tint(Color c) {
        const float alpha = std::clamp(c.a, 0.0f, 1.0f);
        r = uint32_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * alpha * 256.0f));
        g = uint32_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * alpha * 256.0f));
        b = uint32_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * alpha * 256.0f));
        a = uint32_t(std::lround(alpha * 256.0f));
        white = r == 256 && g == 256 && b == 256 && a == 256;
        uniform = r == a && g == a && b == a;
    }
    uint32_t Apply(uint32_t p) const {
        if (white) return p;
        if (uniform) {  // a fade: all four channels by one factor, two at a time
            return (((p & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) |
                   ((((p >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u);
        }
        return (((p >> 24) * a >> 8) << 24) | ((((p >> 16) & 255) * r >> 8) << 16) |
               ((((p >> 8) & 255) * g >> 8) << 8) | ((p & 255) * b >> 8);
    }
};

#if defined(__SSE2__)
// Texel coordinates along a row four at a time (16.16, inside a texture of under 4096
// texels a side), each pair made an index by one multiply-add: column and row as the halves of a lane.
struct FourSteps {
    __m128i u, v, du, dv, scale;
    FourSteps(int32_t fu, int32_t fv, int32_t dfu, int32_t dfv, int stride)
        : u(_mm_setr_epi32(fu, fu + dfu, fu + 2 * dfu, fu + 3 * dfu)),
          v(_mm_setr_epi32(fv, fv + dfv, fv + 2 * dfv, fv + 3 * dfv)),
          du(_mm_set1_epi32(4 * dfu)),
          dv(_mm_set1_epi32(4 * dfv)),
          scale(_mm_set1_epi32(1 | (stride << 16))) {}
    // The next four texels' indices.
    __m128i Next() {
        const __m128i pairs = _mm_or_si128(_mm_srli_epi32(u, 16), _mm_and_si128(v, _mm_set1_epi32(int32_t(0xFFFF0000u))));
        u = _mm_add_epi32(u, du);
        v = _mm_add_epi32(v, dv);
        return _mm_madd_epi16(pairs, scale);
    }
};
#endif

// `n` texels of a row-major texture nearest the points stepped from (fu, fv) by (dfu, dfv), all in
// 16.16 texel coordinates inside it, into `out`.
inline void FetchNearest(const uint32_t* texels, int stride, bool wide, int32_t fu, int32_t fv, int32_t dfu,
                         int32_t dfv, uint32_t* out, int n) {
    int k = 0;
#if defined(__SSE2__)
    if (!wide && Vector()) {
        FourSteps steps(fu, fv, dfu, dfv, stride);
        alignas(16) int32_t at[4];
        for (; k + 4 <= n; k += 4) {
            _mm_store_si128(reinterpret_cast<__m128i*>(at), steps.Next());
            out[k] = texels[at[0]];
            out[k + 1] = texels[at[1]];
            out[k + 2] = texels[at[2]];
            out[k + 3] = texels[at[3]];
        }
        fu += k * dfu;
        fv += k * dfv;
    }
#else
    (void)wide;
#endif
    for (; k < n; ++k, fu += dfu, fv += dfv) out[k] = texels[(fv >> 16) * stride + (fu >> 16)];
}

// Premultiplied source over destination.
inline void Over(uint32_t& d, uint32_t s) {
    const uint32_t sa = s >> 24;
    if (sa == 255) {
        d = s;
        return;
    }
    if (sa == 0) return;
    const uint32_t inv = 255 - sa;
    uint32_t rb = (d & 0x00FF00FFu) * inv;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv;
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + 0x00800080u + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    d = s + (rb | ag);
}

// Rows are blended in pieces of this many pixels through a buffer on the stack.
constexpr int CHUNK = 256;

#if defined(__SSE2__)
// The 32-bit products of eight unsigned 16-bit lanes and a weight in each: the low four lanes', the
// high four's. Wasm multiplies to 32 bits at once, where SSE2's high half takes three of its steps.
inline void Products(__m128i v, __m128i weight, __m128i& low, __m128i& high) {
#if defined(__wasm_simd128__)
    low = __m128i(wasm_u32x4_extmul_low_u16x8(v128_t(v), v128_t(weight)));
    high = __m128i(wasm_u32x4_extmul_high_u16x8(v128_t(v), v128_t(weight)));
#else
    const __m128i lo = _mm_mullo_epi16(v, weight), hi = _mm_mulhi_epu16(v, weight);
    low = _mm_unpacklo_epi16(lo, hi);
    high = _mm_unpackhi_epi16(lo, hi);
#endif
}
#endif

// Premultiplied source row over destination row: the same result as Over for every pixel. Four
// at a time where SSE2 is there; runs of four opaque or four empty texels are stored or skipped.
void BlendRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i low255 = _mm_set1_epi32(255), c128 = _mm_set1_epi16(128);
    const int vectorEnd = Vector() ? n : 0;
    for (; i + 4 <= vectorEnd; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int full = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alpha), alpha));
        if (full == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // 255 - alpha in both 16-bit halves of each pixel's lane, then in each of its channels' lanes.
        const __m128i inverse = _mm_xor_si128(_mm_srli_epi32(src, 24), low255);
        const __m128i both = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        auto half = [&](__m128i d16, __m128i inv) {  // (x + 128 + (x >> 8)) >> 8 as Over rounds
            const __m128i x = _mm_mullo_epi16(d16, inv);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, c128), _mm_srli_epi16(x, 8)), 8);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(both, both));
        const __m128i hi = half(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(both, both));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(src, _mm_packus_epi16(lo, hi)));
    }
#endif
    // Two at a time in 64 bits: a pair both opaque is copied, both empty skipped, in one look.
    constexpr uint64_t ALPHAS = 0xFF000000FF000000ull;
    for (; i + 2 <= n; i += 2) {
        uint64_t two;
        std::memcpy(&two, s + i, 8);
        if ((two & ALPHAS) == ALPHAS) {
            std::memcpy(d + i, &two, 8);
        } else if (two != 0) {
            Over(d[i], s[i]);
            Over(d[i + 1], s[i + 1]);
        }
    }
    if (i < n) Over(d[i], s[i]);
}

// One premultiplied colour over a row.
void BlendRowOf(uint32_t* d, uint32_t pixel, int n) {
    if ((pixel >> 24) == 255) {
        std::fill(d, d + n, pixel);
        return;
    }
    uint32_t same[CHUNK];
    std::fill(same, same + std::min(n, CHUNK), pixel);
    for (int i = 0; i < n; i += CHUNK) BlendRow(d + i, same, std::min(CHUNK, n - i));
}

uint32_t Premultiply(uint32_t rgba) {
    const uint32_t r = rgba & 255, g = (rgba >> 8) & 255, b = (rgba >> 16) & 255, a = rgba >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The columns of the quad's pixel span [x0, x1) where 0 <= s < 1 and 0 <= t < 1, for s and t
// linear in x (value at x = 0 and slope).
bool Span(float s0, float ds, float t0, float dt, int& x0, int& x1) {
    float lo = -1e30f, hi = 1e30f;
    auto limit = [&](float v0, float dv) {
        if (std::fabs(dv) < 1e-12f) {
            if (v0 < 0.0f || v0 >= 1.0f) hi = lo - 1;
            return;
        }
        float a = (0.0f - v0) / dv, b = (1.0f - v0) / dv;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    limit(s0, ds);
    limit(t0, dt);
    if (hi <= lo) return false;
    // s0 and t0 are taken at pixel centres already: pixel x is covered when lo <= x < hi.
    x0 = std::max(x0, int(std::ceil(lo)));
    x1 = std::min(x1, int(std::ceil(hi)));
    return x1 > x0;
}

// Both spans of a row at once: [x0, x1) where -hs <= s < 1 + hs and -ht <= t < 1 + ht, and
// within it [i0, i1) where hs <= s < 1 - hs and ht <= t < 1 - ht (empty when none).
bool Spans(float s0, float ds, float t0, float dt, float hs, float ht, int& x0, int& x1, int& i0, int& i1) {
    float lo = -1e30f, hi = 1e30f, innerLo = -1e30f, innerHi = 1e30f;
    auto limit = [&](float v0, float dv, float h) {
        if (std::fabs(dv) < 1e-12f) {
            if (v0 < -h || v0 >= 1.0f + h) hi = lo - 1;
            if (v0 < h || v0 >= 1.0f - h) innerHi = innerLo - 1;
            return;
        }
        const float r = 1.0f / dv;
        float a = (-h - v0) * r, b = (1.0f + h - v0) * r, c = (h - v0) * r, d = (1.0f - h - v0) * r;
        if (a > b) std::swap(a, b);
        if (c > d) std::swap(c, d);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        innerLo = std::max(innerLo, c);
        innerHi = std::min(innerHi, d);
    };
    limit(s0, ds, hs);
    limit(t0, dt, ht);
    if (hi <= lo) return false;
    // Pixel x is covered when lo <= x < hi; the bounds are first brought within the row's.
    auto ceiling = [&](float v) {
        v = std::clamp(v, float(x0) - 1.0f, float(x1) + 1.0f);
        const int i = int(v);
        return i + (float(i) < v);
    };
    x0 = std::max(x0, ceiling(lo));
    x1 = std::min(x1, ceiling(hi));
    if (x1 <= x0) return false;
    i0 = x1, i1 = x1;
    if (innerHi > innerLo) {
        i0 = std::clamp(ceiling(innerLo), x0, x1);
        i1 = std::clamp(ceiling(innerHi), i0, x1);
    }
    return true;
}

ClipRect Bounds(const PixelQuad& q, const ClipRect& clip) {
    const float minX = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}),
                maxX = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float minY = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}),
                maxY = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    return {std::max(clip.x0, int(std::floor(minX))), std::max(clip.y0, int(std::floor(minY))),
            std::min(clip.x1, int(std::ceil(maxX))), std::min(clip.y1, int(std::ceil(maxY)))};
}

// A turned quad's edges are smoothed: each pixel is covered by the part of a pixel-wide box across
// each edge that lies inside, so a pixel whose centre is on an edge is half covered. Mirrored
// quads whose edges run along the pixel grid keep the plain rule (a pixel is drawn whole when
// its centre is inside), like upright ones.
class EdgeCoverage {
  public:
    EdgeCoverage(float e1x, float e1y, float e2x, float e2y, float det) {
        smooth = !((e1y == 0.0f && e2x == 0.0f) || (e1x == 0.0f && e2y == 0.0f));
        ls = std::fabs(det) / std::max(1e-6f, std::hypot(e2x, e2y));
        lt = std::fabs(det) / std::max(1e-6f, std::hypot(e1x, e1y));
        hs = smooth ? 0.5f / std::max(ls, 1e-6f) : 0.0f;
        ht = smooth ? 0.5f / std::max(lt, 1e-6f) : 0.0f;
    }
    bool smooth;
    float ls, lt;  // the quad's width across its s edges and across its t edges, in pixels
    float hs, ht;  // half a pixel in s and in t
    // The covered part across one pair of edges, from v × width + 1/2 (the pixel's distance
    // in from the first edge plus half a pixel).
    static float Across(float in, float width) {
        return std::max(0.0f, std::min(in, 1.0f) + std::min(width + 1.0f - in, 1.0f) - 1.0f);
    }
    // The covered part of the pixel whose centre is at (s, t), in 1/256.
    uint32_t At(float s, float t) const {
        return uint32_t(Across(s * ls + 0.5f, ls) * Across(t * lt + 0.5f, lt) * 256.0f + 0.5f);
    }
};

// A premultiplied pixel times a coverage in 1/256 (256 keeps it).
inline uint32_t Scaled(uint32_t p, uint32_t coverage) {
    if (coverage >= 256) return p;
    return (((p & 0x00FF00FFu) * coverage >> 8) & 0x00FF00FFu) | ((((p >> 8) & 0x00FF00FFu) * coverage) & 0xFF00FF00u);
}

// Two premultiplied pixels mixed, `w` of the second in 1/256.
inline uint32_t Mixed(uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = ((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8;
    const uint32_t ag = ((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// The texture between its four texels around a point in 16.16 texel coordinates.
inline uint32_t Filtered(const Texture& texture, int32_t fu, int32_t fv) {
    const int32_t u = fu - 32768, v = fv - 32768;  // from texel centres
    const int x0 = std::clamp(u >> 16, 0, texture.width - 1), y0 = std::clamp(v >> 16, 0, texture.height - 1);
    const int x1 = std::min(x0 + 1, texture.width - 1), y1 = std::min(y0 + 1, texture.height - 1);
    const uint32_t wx = u < 0 ? 0 : uint32_t(u >> 8) & 255, wy = v < 0 ? 0 : uint32_t(v >> 8) & 255;
    const uint32_t* top = texture.pixels.data() + size_t(y0) * size_t(texture.width);
    const uint32_t* bottom = texture.pixels.data() + size_t(y1) * size_t(texture.width);
    return Mixed(Mixed(top[x0], top[x1], wx), Mixed(bottom[x0], bottom[x1], wx), wy);
}

#if defined(__SSE2__)
// Filtered, each step on all four channels at once: (p × (256 - w) + q × w) >> 8 fits 16 bits.
inline uint32_t FilteredFour(const Texture& texture, int32_t fu, int32_t fv) {
    const int32_t u = fu - 32768, v = fv - 32768;
    const int x0 = std::clamp(u >> 16, 0, texture.width - 1), y0 = std::clamp(v >> 16, 0, texture.height - 1);
    const int x1 = std::min(x0 + 1, texture.width - 1), y1 = std::min(y0 + 1, texture.height - 1);
    const int wx = u < 0 ? 0 : (u >> 8) & 255, wy = v < 0 ? 0 : (v >> 8) & 255;
    const uint32_t* top = texture.pixels.data() + size_t(y0) * size_t(texture.width);
    const uint32_t* bottom = texture.pixels.data() + size_t(y1) * size_t(texture.width);
    const __m128i zero = _mm_setzero_si128();
    const __m128i across = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - wx)), _mm_set1_epi16(int16_t(wx)));
    const __m128i down = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - wy)), _mm_set1_epi16(int16_t(wy)));
    auto mix = [&](const uint32_t* row) {  // the row's two texels between them, in the low four lanes
        const __m128i two = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[x0])), _mm_cvtsi32_si128(int(row[x1])));
        const __m128i products = _mm_mullo_epi16(_mm_unpacklo_epi8(two, zero), across);
        return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
    };
    const __m128i products = _mm_mullo_epi16(_mm_unpacklo_epi64(mix(top), mix(bottom)), down);
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}
#endif

// a / b rounded toward zero, as for ints. In doubles the quotient of two ints is never rounded
// across a whole number (it is off by less than 1 / |b|), and two divisions of doubles overlap where
// two of ints wait for each other.
inline int32_t Quotient(int32_t a, int32_t b) {
#if defined(__SSE2__)
    return int32_t(double(a) / double(b));
#else
    return a / b;
#endif
}

// A coordinate `k` steps on (inside the texture, as every step of a row is).
inline int32_t Step(int32_t from, int32_t step, int k) { return int32_t(int64_t(from) + int64_t(step) * k); }

// FetchNearest from the marked texels, and the texture filtered where a texel is marked.
inline void FetchMarked(const Texture& texture, const uint32_t* marked, bool wide, int32_t fu, int32_t fv,
                        int32_t dfu, int32_t dfv, uint32_t* out, int n) {
    int k = 0;
#if defined(__SSE2__)
    if (!wide && Vector()) {
        // As FetchNearest, but the four texels are gathered in a register, so the mark is looked
        // for there and not read back from memory just written.
        FourSteps steps(fu, fv, dfu, dfv, texture.width);
        const __m128i mark = _mm_set1_epi32(int32_t(Texture::EDGE_MARK));
        for (; k + 4 <= n; k += 4) {
            const __m128i at = steps.Next();
            const __m128i t0 = _mm_cvtsi32_si128(int(marked[_mm_cvtsi128_si32(at)]));
            const __m128i t1 = _mm_cvtsi32_si128(int(marked[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0x55))]));
            const __m128i t2 = _mm_cvtsi32_si128(int(marked[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xAA))]));
            const __m128i t3 = _mm_cvtsi32_si128(int(marked[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xFF))]));
            const __m128i four = _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), four);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, mark)) == 0) continue;
            for (int j = k; j < k + 4; ++j)
                if (out[j] == Texture::EDGE_MARK) out[j] = FilteredFour(texture, Step(fu, dfu, j), Step(fv, dfv, j));
        }
    }
#endif
    FetchNearest(marked, texture.width, wide, Step(fu, dfu, k), Step(fv, dfv, k), dfu, dfv, out + k, n - k);
    for (; k < n; ++k)
        if (out[k] == Texture::EDGE_MARK) out[k] = Filtered(texture, Step(fu, dfu, k), Step(fv, dfv, k));
}

// FetchMarked (or FetchNearest, `marked` null) and BlendRow in one pass, for the plain loops:
// each texel goes straight over its pixel, not through a row of texels read again.
inline void FetchOver(const Texture& texture, const uint32_t* marked, int32_t fu, int32_t fv, int32_t dfu,
                      int32_t dfv, uint32_t* d, int n) {
    const uint32_t* texels = marked ? marked : texture.pixels.data();
    const int stride = texture.width;
    for (int k = 0; k < n; ++k, fu += dfu, fv += dfv) {
        const uint32_t texel = texels[(fv >> 16) * stride + (fu >> 16)];
        if (texel >> 24 == 255) {
            d[k] = texel;
        } else if (marked && texel == Texture::EDGE_MARK) {
            Over(d[k], Filtered(texture, fu, fv));
        } else {
            Over(d[k], texel);
        }
    }
}

// Walks the rows of a turned quad: visit(row pointer, y, [xa, xb), [ia, ib), s0, ds, t0, dt) for
// each row it touches, [xa, xb) the columns it covers at all and [ia, ib) within them those it
// covers whole (s and t are linear in x: the value at pixel x = 0 and the slope).
template <class Visit>
void Scan(Framebuffer& fb, const ClipRect& clip, const PixelQuad& q, const EdgeCoverage& edges, Visit visit) {
    const float e1x = q.x[1] - q.x[0], e1y = q.y[1] - q.y[0], e2x = q.x[3] - q.x[0], e2y = q.y[3] - q.y[0];
    const float det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-6f) return;
    ClipRect box = Bounds(q, clip);
    if (edges.smooth) {  // the smoothed edges reach past the corners
        box = {std::max(clip.x0, box.x0 - 1), std::max(clip.y0, box.y0 - 1), std::min(clip.x1, box.x1 + 1),
               std::min(clip.y1, box.y1 + 1)};
    }
    const float dsdx = e2y / det, dtdx = -e1y / det;
    const float dx0 = 0.5f - q.x[0];  // at x = 0
    if (!edges.smooth || std::fabs(dsdx) < 1e-12f || std::fabs(dtdx) < 1e-12f) {
        for (int y = box.y0; y < box.y1; ++y) {
            const float dy = float(y) + 0.5f - q.y[0];
            const float s0 = (dx0 * e2y - dy * e2x) / det, t0 = (e1x * dy - e1y * dx0) / det;
            int x0 = box.x0, x1 = box.x1, i0 = x0, i1 = x1;
            if (edges.smooth) {
                if (!Spans(s0, dsdx, t0, dtdx, edges.hs, edges.ht, x0, x1, i0, i1)) continue;
            } else {
                if (!Span(s0, dsdx, t0, dtdx, x0, x1)) continue;
                i0 = x0, i1 = x1;
            }
            visit(fb.pixels + size_t(y) * size_t(fb.pitch), y, x0, x1, i0, i1, s0, dsdx, t0, dtdx);
        }
        return;
    }
    // Smoothed, as it nearly always is: s and t at a row's first pixel centre are linear in y, and so
    // is each column where they cross one of the bounds; each row takes them from its own y.
    const float sAt = ((0.5f - q.y[0]) * -e2x + dx0 * e2y) / det, sStep = -e2x / det;
    const float tAt = (e1x * (0.5f - q.y[0]) - e1y * dx0) / det, tStep = e1x / det;
    const float rs = 1.0f / dsdx, rt = 1.0f / dtdx, hs = edges.hs, ht = edges.ht;
    // Where s = v along the row is x = (v - s0) × rs; with rs < 0 the larger value is the left bound.
    const float sLo = rs > 0 ? -hs : 1.0f + hs, sHi = rs > 0 ? 1.0f + hs : -hs;
    const float sInLo = rs > 0 ? hs : 1.0f - hs, sInHi = rs > 0 ? 1.0f - hs : hs;
    const float tLo = rt > 0 ? -ht : 1.0f + ht, tHi = rt > 0 ? 1.0f + ht : -ht;
    const float tInLo = rt > 0 ? ht : 1.0f - ht, tInHi = rt > 0 ? 1.0f - ht : ht;
    const float left = float(box.x0) - 1.0f, right = float(box.x1) + 1.0f;
    auto ceiling = [&](float v) {  // within the row first, so it fits an int
        v = std::min(std::max(v, left), right);
        const int i = int(v);
        return i + (float(i) < v);
    };
    for (int y = box.y0; y < box.y1; ++y) {
        const float s0 = sAt + float(y) * sStep, t0 = tAt + float(y) * tStep;
        const int x0 = std::max(box.x0, ceiling(std::max((sLo - s0) * rs, (tLo - t0) * rt)));
        const int x1 = std::min(box.x1, ceiling(std::min((sHi - s0) * rs, (tHi - t0) * rt)));
        if (x1 <= x0) continue;
        const float innerLo = std::max((sInLo - s0) * rs, (tInLo - t0) * rt);
        const float innerHi = std::min((sInHi - s0) * rs, (tInHi - t0) * rt);
        int i0 = x1, i1 = x1;
        if (innerHi > innerLo) {
            i0 = std::clamp(ceiling(innerLo), x0, x1);
            i1 = std::clamp(ceiling(innerHi), i0, x1);
        }
        visit(fb.pixels + size_t(y) * size_t(fb.pitch), y, x0, x1, i0, i1, s0, dsdx, t0, dtdx);
    }
}

// The columns [x0, x1) of row y whose pixel centres lie inside a quad (empty when none). Where s
// and t are 0 and 1 along a row moves linearly with y, so a row costs no division.
class RowSpans {
  public:
    explicit RowSpans(const PixelQuad& q) {
        const float e1x = q.x[1] - q.x[0], e1y = q.y[1] - q.y[0], e2x = q.x[3] - q.x[0], e2y = q.y[3] - q.y[0];
        const float det = e1x * e2y - e1y * e2x;
        top = int(std::floor(std::min({q.y[0], q.y[1], q.y[2], q.y[3]})));
        bottom = int(std::ceil(std::max({q.y[0], q.y[1], q.y[2], q.y[3]})));
        if (std::fabs(det) < 1e-6f) {
            bottom = top;
            return;
        }
        const float dx0 = 0.5f - q.x[0], dy0 = 0.5f - q.y[0];
        s = {(dx0 * e2y - dy0 * e2x) / det, -e2x / det, e2y / det};
        t = {(e1x * dy0 - e1y * dx0) / det, e1x / det, -e1y / det};
        s.Prepare();
        t.Prepare();
    }
    int Top() const { return top; }
    int Bottom() const { return bottom; }
    void At(int y, int& x0, int& x1) const {
        x0 = x1 = 0;
        if (y < top || y >= bottom) return;
        float lo = -1e9f, hi = 1e9f;
        if (!s.Limit(float(y), lo, hi) || !t.Limit(float(y), lo, hi) || hi <= lo) return;
        // Pixel x is covered when lo <= x < hi; both lie within 1e9 of 0 here, so they fit an int.
        const auto ceiling = [](float v) {
            const int i = int(v);
            return i + (float(i) < v);
        };
        x0 = ceiling(lo);
        x1 = ceiling(hi);
    }

  private:
    // One of s and t at the pixel centre (x, y): at + y × step + x × slope.
    struct Axis {
        float at = 0, step = 0, slope = 0, inverse = 0;
        bool flat = false;
        void Prepare() {
            flat = std::fabs(slope) < 1e-12f;
            inverse = flat ? 0.0f : 1.0f / slope;
        }
        // Narrows [lo, hi) to where 0 <= value < 1 along row y; false when nowhere.
        bool Limit(float y, float& lo, float& hi) const {
            const float v0 = at + y * step;
            if (flat) return v0 >= 0.0f && v0 < 1.0f;
            float a = -v0 * inverse, b = (1.0f - v0) * inverse;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
            return true;
        }
    };
    Axis s, t;
    int top = 0, bottom = 0;
};

// What quads drawn later cover of one quad's rows (Cover): Row(y, xa, xb, draw) calls draw(a, b)
// for each part of [xa, xb) left, left to right.
class Uncovered {
  public:
    explicit Uncovered(const Cover* cover) : cover(cover && !cover->Empty() ? cover : nullptr) {
        if (!this->cover) return;
        thread_local std::vector<RowSpans> storage;
        storage.clear();
        for (const PixelQuad& core : cover->cores) storage.emplace_back(core);
        cores = storage.data();
        coreCount = storage.size();
    }
    template <class Draw>
    void Row(int y, int xa, int xb, Draw draw) const {
        if (!cover) {
            draw(xa, xb);
            return;
        }
        thread_local std::vector<std::pair<int, int>> hidden;
        hidden.clear();
        for (size_t i = 0; i < coreCount; ++i) {
            int a, b;
            cores[i].At(y, a, b);
            if (b > a && b > xa && a < xb) hidden.emplace_back(a, b);
        }
        const size_t fromCores = hidden.size();
        for (const Cover::Band& band : cover->bands) {
            if (y < band.y0 || y >= band.y1) continue;
            for (size_t k = band.first; k < band.first + band.count; ++k) {
                const auto& span = cover->spans[k];
                if (span.second > xa && span.first < xb) hidden.push_back(span);
            }
            break;
        }
        if (hidden.empty()) {
            draw(xa, xb);
            return;
        }
        if (fromCores > 0 && hidden.size() > 16) {
            std::sort(hidden.begin(), hidden.end());
        } else if (fromCores > 0) {  // a handful, as nearly always: sorted in place without a call
            for (size_t i = 1; i < hidden.size(); ++i)
                for (size_t j = i; j > 0 && hidden[j] < hidden[j - 1]; --j) std::swap(hidden[j], hidden[j - 1]);
        }
        int at = xa;
        for (const auto& [a, b] : hidden) {
            if (b <= at) continue;
            if (a >= xb) break;
            if (a > at) draw(at, a);
            at = b;
        }
        if (at < xb) draw(at, xb);
    }

  private:
    const Cover* cover;
    const RowSpans* cores = nullptr;
    size_t coreCount = 0;
};

}  // namespace

void Texture::FindOpaqueRuns() {
    if (opaque && width > 0 && height > 0) {  // every row one run, the whole texture the box
        opaqueRuns.assign(size_t(height), {0, width});
        coreX0 = coreY0 = 0;
        coreX1 = width, coreY1 = height;
        return;
    }
    opaqueRuns.assign(size_t(height), {0, 0});
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + size_t(y) * size_t(width);
        int bestStart = 0, bestLength = 0;
        for (int x = 0; x < width;) {
            if ((row[x] >> 24) != 255) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && (row[x] >> 24) == 255) ++x;
            if (x - start > bestLength) {
                bestStart = start;
                bestLength = x - start;
            }
        }
        opaqueRuns[size_t(y)] = {bestStart, bestStart + bestLength};
    }
    // From the middle row, take in the row above or below while the box's area grows.
    coreX0 = coreY0 = coreX1 = coreY1 = 0;
    if (height == 0) return;
    const RowBox box =
        GrowBoxWhileAreaGrows(0, height, height / 2, [this](int y) { return opaqueRuns[size_t(y)]; });
    if (box.right > box.left) coreX0 = box.left, coreY0 = box.top, coreX1 = box.right, coreY1 = box.bottom;
}

void Texture::FindAlphaEdges() {
    if (alphaEdgesFound || width <= 0 || height <= 0) return;
    alphaEdgesFound = true;
    // Both texels of a pair side by side or one above the other whose alpha differs by more than
    // about three eighths: a painted outline. A softer falloff (a shadow's, a feathered edge) steps
    // little enough texel by texel and keeps the plain loop.
    constexpr uint32_t SHARP = 96;
    std::vector<uint8_t> edges(pixels.size(), 0);
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + size_t(y) * size_t(width);
        uint8_t* mark = edges.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = row[x] >> 24;
            auto pair = [&](uint32_t b, uint8_t& other) {
                if ((a > b ? a - b : b - a) <= SHARP) return;
                mark[x] = other = 1;
                any = true;
            };
            if (x + 1 < width) pair(row[x + 1] >> 24, mark[x + 1]);
            if (y + 1 < height) pair(row[x + size_t(width)] >> 24, mark[x + size_t(width)]);
        }
    }
    if (!any) return;  // drawn texel by texel throughout
    marked.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A texture made by hand with the mark for a texel keeps to the nearest texels.
        if (pixels[i] == EDGE_MARK) {
            marked.clear();
            return;
        }
        marked[i] = edges[i] ? EDGE_MARK : pixels[i];
    }
}

Texture Texture::FromBitmap(const Bitmap& bitmap) {
    Texture t;
    t.width = bitmap.width;
    t.height = bitmap.height;
    const size_t n = bitmap.pixels.size();
    t.pixels.resize(n);
    const uint32_t* in = bitmap.pixels.data();
    uint32_t* out = t.pixels.data();
    uint32_t allAlpha = 0xFF000000u;
    size_t i = 0;
#if defined(__SSE2__)
    // Four at a time: c * a + 127 divided by 255 as (x + 1 + (x >> 8)) >> 8, exact below 65535;
    // red and blue change places.
    const __m128i zero = _mm_setzero_si128(), c127 = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i alphas = _mm_set1_epi32(-1);
    auto half = [&](__m128i rgba) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rgba, 0xFF), 0xFF);
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(rgba, a), c127);
        x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
        x = _mm_or_si128(_mm_andnot_si128(alphaLane, x), _mm_and_si128(alphaLane, a));
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xC6), 0xC6);  // lanes 2, 1, 0, 3
    };
    const size_t vectorEnd = Vector() ? n : 0;
    for (; i + 4 <= vectorEnd; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        alphas = _mm_and_si128(alphas, p);
        const __m128i lo = half(_mm_unpacklo_epi8(p, zero)), hi = half(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphas);
    allAlpha &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; i < n; ++i) {
        out[i] = Premultiply(in[i]);
        allAlpha &= in[i];
    }
    t.opaque = (allAlpha >> 24) == 255;
    t.FindOpaqueRuns();
    return t;
}

namespace {

// The source texels that make one destination texel along an axis, with weights in 1/4096 that
// add up to exactly 4096 (a flat colour stays flat): box when shrinking, tent when growing.
struct Taps {
    std::vector<int> first, count, index, weight;
};

Taps AxisTaps(int srcStart, int srcLength, int dstLength, int limit) {
    Taps taps;
    taps.first.resize(size_t(dstLength));
    taps.count.resize(size_t(dstLength));
    const float scale = float(srcLength) / float(dstLength);
    std::vector<float> w;
    std::vector<int> at;
    for (int j = 0; j < dstLength; ++j) {
        w.clear();
        at.clear();
        if (scale > 1.0f) {
            const float a = float(j) * scale, b = a + scale;
            for (int i = int(std::floor(a)); i < int(std::ceil(b)); ++i) {
                const float cover = std::min(b, float(i + 1)) - std::max(a, float(i));
                if (cover > 0) {
                    at.push_back(std::clamp(srcStart + i, 0, limit - 1));
                    w.push_back(cover / scale);
                }
            }
        } else {
            const float centre = (float(j) + 0.5f) * scale - 0.5f;
            const int i = int(std::floor(centre));
            const float f = centre - float(i);
            at.push_back(std::clamp(srcStart + i, 0, limit - 1));
            w.push_back(1.0f - f);
            at.push_back(std::clamp(srcStart + i + 1, 0, limit - 1));
            w.push_back(f);
        }
        taps.first[size_t(j)] = int(taps.index.size());
        taps.count[size_t(j)] = int(at.size());
        int sum = 0, largest = 0;
        for (size_t k = 0; k < at.size(); ++k) {
            const int q = int(std::lround(w[k] * 4096.0f));
            taps.index.push_back(at[k]);
            taps.weight.push_back(q);
            sum += q;
            if (q > taps.weight[size_t(taps.first[size_t(j)] + largest)]) largest = int(k);
        }
        taps.weight[size_t(taps.first[size_t(j)] + largest)] += 4096 - sum;
    }
    return taps;
}

}  // namespace

Texture Texture::Resampled(int srcX, int srcY, int srcW, int srcH, int dstW, int dstH) const {
    Texture out;
    out.width = std::max(1, dstW);
    out.height = std::max(1, dstH);
    out.opaque = opaque;
    srcW = std::max(1, srcW);
    srcH = std::max(1, srcH);
    const Taps columns = AxisTaps(srcX, srcW, out.width, width);
    const Taps rows = AxisTaps(srcY, srcH, out.height, height);
    // Horizontal pass, then vertical, in integers; premultiplied, so colours of transparent texels
    // do not bleed in. A horizontal row keeps 8 bits of fraction per channel (B, G, R, A); the rows
    // live in a ring as long as the vertical pass may still reach them, so a large picture never
    // holds a whole intermediate copy.
    int span = 1;
    for (int j = 0; j < out.height; ++j) {
        const int* at = rows.index.data() + rows.first[size_t(j)];
        const auto [lo, hi] = std::minmax_element(at, at + rows.count[size_t(j)]);
        span = std::max(span, *hi - *lo + 1);
    }
    const size_t lineSize = size_t(out.width) * 4;
    std::vector<uint16_t> ring(size_t(span) * lineSize);
    std::vector<int> ringRow(size_t(span), -1);
    const int* columnFirst = columns.first.data();
    const int* columnCount = columns.count.data();
    const int* columnIndex = columns.index.data();
    const int* columnWeight = columns.weight.data();
    [[maybe_unused]] const bool vector = Vector();
    auto line = [&](int y) -> const uint16_t* {
        uint16_t* dst = ring.data() + size_t(y % span) * lineSize;
        if (ringRow[size_t(y % span)] == y) return dst;
        ringRow[size_t(y % span)] = y;
        const uint32_t* src = pixels.data() + size_t(y) * size_t(width);
#if defined(__SSE2__)
        // Two taps at a time: their channels side by side times their weights, added in pairs.
        const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(8), bias = _mm_set1_epi32(32768);
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        auto texel = [&](int k) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(src[columnIndex[k]])), zero); };
        for (int x = 0; x < out.width && vector; ++x) {
            const int first = columnFirst[x], end = first + columnCount[x];
            __m128i sum = zero;
            int k = first;
            for (; k + 2 <= end; k += 2) {
                const __m128i w = _mm_set1_epi32(columnWeight[k] | (columnWeight[k + 1] << 16));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(texel(k), texel(k + 1)), w));
            }
            if (k < end)
                sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(texel(k), zero), _mm_set1_epi32(columnWeight[k])));
            // (sum + 8) >> 4 is below 65536: packed as signed after taking 32768 off, then put back.
            const __m128i v = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sum, round), 4), bias);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + size_t(x) * 4), _mm_xor_si128(_mm_packs_epi32(v, v), flip));
        }
        if (vector) return dst;
#endif
        for (int x = 0; x < out.width; ++x) {
            uint32_t b = 0, g = 0, r = 0, a = 0;
            const int first = columnFirst[x], end = first + columnCount[x];
            for (int k = first; k < end; ++k) {
                const uint32_t p = src[columnIndex[k]], w = uint32_t(columnWeight[k]);
                b += (p & 255) * w;
                g += ((p >> 8) & 255) * w;
                r += ((p >> 16) & 255) * w;
                a += (p >> 24) * w;
            }
            uint16_t* o = dst + size_t(x) * 4;
            o[0] = uint16_t((b + 8) >> 4);
            o[1] = uint16_t((g + 8) >> 4);
            o[2] = uint16_t((r + 8) >> 4);
            o[3] = uint16_t((a + 8) >> 4);
        }
        return dst;
    };
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    std::vector<uint32_t> sums(lineSize);
    for (int y = 0; y < out.height; ++y) {
        const int first = rows.first[size_t(y)], count = rows.count[size_t(y)];
        uint32_t* sum = sums.data();
        std::fill(sum, sum + lineSize, 1u << 19);  // rounds the shift below
        for (int k = 0; k < count; ++k) {
            const uint16_t* from = line(rows.index[size_t(first + k)]);
            const uint32_t w = uint32_t(rows.weight[size_t(first + k)]);
            size_t i = 0;
#if defined(__SSE2__)
            // Eight channels at a time, in 32 bits.
            const __m128i weight = _mm_set1_epi16(int16_t(w));
            for (; i + 8 <= lineSize && vector; i += 8) {
                __m128i lo, hi;
                Products(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), weight, lo, hi);
                __m128i* at = reinterpret_cast<__m128i*>(sum + i);
                _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), lo));
                _mm_storeu_si128(at + 1, _mm_add_epi32(_mm_loadu_si128(at + 1), hi));
            }
#endif
            for (; i < lineSize; ++i) sum[i] += uint32_t(from[i]) * w;
        }
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x) {
            const uint32_t* c = sum + size_t(x) * 4;
            const uint32_t a = std::min(255u, c[3] >> 20);
            dst[x] = (a << 24) | (std::min(c[2] >> 20, a) << 16) | (std::min(c[1] >> 20, a) << 8) |
                     std::min(c[0] >> 20, a);
        }
    }
    out.FindOpaqueRuns();
    return out;
}

Texture Texture::Grown(const Stretch& stretch, std::vector<uint32_t> storage) const {
    Texture out;
    out.width = stretch.width;
    out.height = stretch.height;
    out.opaque = opaque;
    // An opaque stretch writes every pixel; any other is drawn over nothing (a premultiplied texel
    // over a transparent pixel is the texel).
    const size_t n = size_t(out.width) * size_t(out.height);
    out.pixels = std::move(storage);
    if (stretch.opaque)
        out.pixels.resize(n);
    else
        out.pixels.assign(n, 0);
    Framebuffer fb{out.pixels.data(), out.width, out.height, out.width};
    const float w = float(out.width), h = float(out.height);
    PixelQuad q{{0, w, w, 0}, {h, h, 0, 0}, {0, 0}, {1, 1}, Color::White()};
    Rasterizer::DrawTextured(fb, {0, 0, out.width, out.height}, q, *this, nullptr, nullptr, &stretch);
    out.FindOpaqueRuns();
    return out;
}

bool Stretch::Of(const Texture& texture, int srcX, int srcY, int srcW, int srcH, int dstW, int dstH,
                 Stretch& out) {
    if (srcW <= 0 || srcH <= 0 || dstW <= srcW || dstH <= srcH) return false;
    auto taps = [](const Taps& t, std::vector<Tap>& into) {
        into.resize(t.first.size());
        for (size_t j = 0; j < into.size(); ++j) {
            const size_t k = size_t(t.first[j]);
            into[j] = {t.index[k], t.index[k + 1], t.weight[k], t.weight[k + 1]};
        }
    };
    taps(AxisTaps(srcX, srcW, dstW, texture.width), out.columns);
    taps(AxisTaps(srcY, srcH, dstH, texture.height), out.rows);
    out.columnWeights.resize(out.columns.size());
    for (size_t x = 0; x < out.columns.size(); ++x)
        out.columnWeights[x] = out.columns[x].firstWeight | (out.columns[x].secondWeight << 16);
    // The longest run of columns whose texels are side by side.
    out.pairedFrom = out.pairedTo = 0;
    for (int x = 0; x < dstW;) {
        auto side = [&](int at) { return out.columns[size_t(at)].second == out.columns[size_t(at)].first + 1; };
        if (!side(x)) {
            ++x;
            continue;
        }
        const int from = x;
        while (x < dstW && side(x)) ++x;
        if (x - from > out.pairedTo - out.pairedFrom) out.pairedFrom = from, out.pairedTo = x;
    }
    out.width = dstW;
    out.height = dstH;
    out.opaque = texture.opaque;
    out.opaqueRuns.resize(size_t(dstH));
    for (int y = 0; y < dstH; ++y) {
        const Tap& row = out.rows[size_t(y)];
        const auto a = texture.opaqueRuns[size_t(row.first)], b = texture.opaqueRuns[size_t(row.second)];
        const int from = std::max(a.first, b.first), to = std::min(a.second, b.second);
        int first = 0, last = 0;
        if (to > from) {
            first = dstW, last = 0;
            for (int x = 0; x < dstW; ++x) {
                const Tap& c = out.columns[size_t(x)];
                if (std::min(c.first, c.second) >= from && std::max(c.first, c.second) < to) {
                    first = std::min(first, x);
                    last = x + 1;
                } else if (last > 0) {
                    break;
                }
            }
            if (last <= first) first = last = 0;
        }
        out.opaqueRuns[size_t(y)] = {first, last};
    }
    return true;
}

void Rasterizer::UseVectorPaths(bool on) { vectorPaths.store(on, std::memory_order_relaxed); }

void Rasterizer::Fill(Framebuffer& fb, const ClipRect& clip, uint32_t argb) {
    for (int y = std::max(0, clip.y0); y < std::min(fb.height, clip.y1); ++y) {
        uint32_t* row = fb.pixels + size_t(y) * size_t(fb.pitch);
        std::fill(row + std::max(0, clip.x0), row + std::min(fb.width, clip.x1), argb);
    }
}

bool Rasterizer::Upright(const PixelQuad& q, int& x0, int& y0, int& x1, int& y1) {
    // Bottom-left to bottom-right along +x, bottom-left to top-left along -y (screen y is down).
    if (q.y[0] != q.y[1] || q.y[2] != q.y[3] || q.x[0] != q.x[3] || q.x[1] != q.x[2] || !(q.x[0] < q.x[1]) ||
        !(q.y[3] < q.y[0]))
        return false;
    x0 = int(std::lround(q.x[0]));
    x1 = int(std::lround(q.x[1]));
    y0 = int(std::lround(q.y[3]));
    y1 = int(std::lround(q.y[0]));
    return true;
}

void Rasterizer::DrawFlat(Framebuffer& fb, const ClipRect& clip, const PixelQuad& q, const Cover* cover) {
    const Tint tint(q.color);
    const uint32_t pixel = (std::min(255u, tint.a * 255 / 256) << 24) |
                           (std::min(255u, tint.r * 255 / 256) << 16) |
                           (std::min(255u, tint.g * 255 / 256) << 8) | std::min(255u, tint.b * 255 / 256);
    if ((pixel >> 24) == 0) return;
    const Uncovered uncovered(cover);
    int x0, y0, x1, y1;
    if (Upright(q, x0, y0, x1, y1)) {
        const int cx0 = std::max(x0, clip.x0), cx1 = std::min(x1, clip.x1);
        if (cx1 <= cx0) return;
        for (int y = std::max(y0, clip.y0); y < std::min(y1, clip.y1); ++y) {
            uint32_t* row = fb.pixels + size_t(y) * size_t(fb.pitch);
            uncovered.Row(y, cx0, cx1, [&](int a, int b) { BlendRowOf(row + a, pixel, b - a);});
        }
        return;
    }
    const float e1x = q.x[1] - q.x[0], e1y = q.y[1] - q.y[0], e2x = q.x[3] - q.x[0], e2y = q.y[3] - q.y[0];
    const EdgeCoverage edges(e1x, e1y, e2x, e2y, e1x * e2y - e1y * e2x);
    Scan(fb, clip, q, edges, [&](uint32_t* row, int y, int xa, int xb, int ia, int ib, float s0, float ds, float t0, float dt) {
        // Each pixel of an edge from its own column, so a part comes out the same wherever it starts.
        auto edge = [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                if (const uint32_t c = edges.At(s0 + ds * float(x), t0 + dt * float(x)))
                    Over(row[x], c >= 256 ? pixel : Scaled(pixel, c));
            }
        };
        uncovered.Row(y, xa, xb, [&](int a, int b) {
            const int from = std::clamp(ia, a, b), to = std::clamp(ib, from, b);
            edge(a, from);
            BlendRowOf(row + from, pixel, to - from);
            edge(to, b);
        });
    });
}

namespace {

// Texels tinted into `out` (the quad's colour times each one), then blended over the row.
void BlendTinted(uint32_t* d, const uint32_t* s, int n, const Tint& tint) {
    if (tint.white) {
        BlendRow(d, s, n);
        return;
    }
    uint32_t tinted[CHUNK];
    for (int i = 0; i < n; i += CHUNK) {
        const int m = std::min(CHUNK, n - i);
        if (tint.uniform) {  // a fade: one loop the compiler can widen
            const uint32_t a = tint.a;
            for (int k = 0; k < m; ++k) {
                const uint32_t p = s[i + k];
                tinted[k] = (((p & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) | ((((p >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u);
            }
        } else {
            for (int k = 0; k < m; ++k) tinted[k] = tint.Apply(s[i + k]);
        }
        BlendRow(d + i, tinted, m);
    }
}

// How the stretch's horizontal sums are kept: less 32768 (as signed 16 bits) where they are
// multiplied four channels at a time, as they are elsewhere.
#if defined(__SSE2__)
constexpr unsigned SUM_BIAS = 0x8000u;
#else
constexpr unsigned SUM_BIAS = 0;
#endif

#if defined(__SSE2__)
// A stretch's horizontal sums of columns [x, to) two at a time (StretchLines::Make), kept 32768
// down (SUM_BIAS); returns the first column left. Paired: each column's texels are side by side.
template <bool Paired>
int SumColumns(const uint32_t* src, const Stretch::Tap* taps, const int32_t* weights, uint16_t* sums, int x, int to) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(8 - (32768 << 4));
    auto column = [&](int at) {
        const Stretch::Tap& c = taps[at];
        const __m128i pq = Paired ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + c.first))
                                  : _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(src[c.first])),
                                                       _mm_cvtsi32_si128(int(src[c.second])));
        // Each channel of the first texel beside the same of the second.
        const __m128i pairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(pq, _mm_srli_si128(pq, 4)), zero);
        // (sum + 8) >> 4 is below 65536, less 32768 it packs as signed: one shift for both.
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(weights[at])), round), 4);
    };
    for (; x + 2 <= to; x += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + size_t(x) * 4), _mm_packs_epi32(column(x), column(x + 1)));
    return x;
}
#endif

// The horizontal sums of a stretch's source rows (four channels, 8 bits of fraction, as
// Resampled keeps them), made in blocks of columns as the parts drawn need them: a row of the
// source serves the two or three rows drawn from it.
class StretchLines {
  public:
    // Starts on a stretch; the lines' buffers are kept from the last one, so a frame allocates none.
    void Reset(const Stretch& s, const Texture& t) {
        stretch = &s;
        texture = &t;
        for (Line& line : lines) line.row = -1;
    }
    // The sums of rows `first` and `second` over columns [a, b) of the stretch.
    void Get(int first, int second, int a, int b, const uint16_t*& upper, const uint16_t*& lower) {
        Line& u = Find(first, second);
        Line& l = Find(second, first);
        Make(u, a, b);
        Make(l, a, b);
        upper = u.sums.data();
        lower = l.sums.data();
    }

  private:
    static constexpr int BLOCK = 16;
    struct Line {
        int row = -1;
        std::vector<uint16_t> sums;
        std::vector<uint8_t> made;
        int madeFrom = 0, madeTo = 0;  // blocks all made, so most rows need not look at each
    };
    Line& Find(int row, int keep) {
        for (Line& line : lines)
            if (line.row == row) return line;
        Line* free = &lines[0];
        for (Line& line : lines)
            if (line.row != keep) free = &line;
        free->row = row;
        free->sums.resize(size_t(stretch->width) * 4);
        free->made.assign(size_t((stretch->width + BLOCK - 1) / BLOCK), 0);
        free->madeFrom = free->madeTo = 0;
        return *free;
    }
    void Make(Line& line, int a, int b) {
        const uint32_t* src = texture->pixels.data() + size_t(line.row) * size_t(texture->width);
        const int first = a / BLOCK, last = (b + BLOCK - 1) / BLOCK;
        if (first >= line.madeFrom && last <= line.madeTo) return;
        if (last >= line.madeFrom && first <= line.madeTo) {
            line.madeFrom = std::min(line.madeFrom, first);
            line.madeTo = std::max(line.madeTo, last);
        } else if (last - first > line.madeTo - line.madeFrom) {
            line.madeFrom = first, line.madeTo = last;
        }
        for (int block = first; block < last; ++block) {
            if (line.made[size_t(block)]) continue;
            line.made[size_t(block)] = 1;
            const int end = std::min(stretch->width, (block + 1) * BLOCK);
            int x = block * BLOCK;
#if defined(__SSE2__)
            if (Vector() && stretch->columnWeights.size() == stretch->columns.size()) {
                // Both taps in one multiply-add, two columns at a time, kept 32768 down (SUM_BIAS).
                const Stretch::Tap* taps = stretch->columns.data();
                const int32_t* weights = stretch->columnWeights.data();
                // The rows are made top to bottom: the next one's texels asked for now.
                if (line.row + 1 < texture->height)
                    _mm_prefetch(reinterpret_cast<const char*>(src + texture->width + taps[x].first), _MM_HINT_T0);
                // x is even: the paired run narrowed to even ends starts and ends on a pair.
                uint16_t* sums = line.sums.data();
                const int pairedFrom = (stretch->pairedFrom + 1) & ~1, pairedTo = stretch->pairedTo & ~1;
                x = SumColumns<false>(src, taps, weights, sums, x, std::min(end, std::max(x, pairedFrom)));
                x = SumColumns<true>(src, taps, weights, sums, x, std::min(end, std::max(x, pairedTo)));
                x = SumColumns<false>(src, taps, weights, sums, x, end);
            }
#endif
            // Channels 0 and 2, 1 and 3 in the halves of 64 bits: a sum stays within its 32.
            constexpr uint64_t HALVES = 0x0000FFFF0000FFFFull, EIGHT = 8 | (8ull << 32);
            auto spread = [](uint32_t p, uint64_t& even, uint64_t& odd) {
                even = (p & 255) | (uint64_t(p & 0xFF0000u) << 16);
                odd = ((p >> 8) & 255) | (uint64_t(p >> 24) << 32);
            };
            const int pairedTo = std::min(end, stretch->pairedTo);
            // Neighbouring columns growing a picture take the same two texels: spread once for them.
            int spreadFirst = -1, spreadSecond = -1;
            uint64_t pe = 0, po = 0, qe = 0, qo = 0;
            for (; x < end; ++x) {
                const Stretch::Tap& c = stretch->columns[size_t(x)];
                const uint64_t wp = uint64_t(c.firstWeight), wq = uint64_t(c.secondWeight);
                if (c.first != spreadFirst || c.second != spreadSecond) {
                    spreadFirst = c.first, spreadSecond = c.second;
                    uint32_t p, q;
                    if (std::endian::native == std::endian::little && x >= stretch->pairedFrom && x < pairedTo) {
                        uint64_t both;
                        std::memcpy(&both, src + c.first, 8);
                        p = uint32_t(both), q = uint32_t(both >> 32);
                    } else {
                        p = src[c.first], q = src[c.second];
                    }
                    spread(p, pe, po);
                    spread(q, qe, qo);
                }
                const uint64_t even = ((pe * wp + qe * wq + EIGHT) >> 4) & HALVES;
                const uint64_t odd = ((po * wp + qo * wq + EIGHT) >> 4) & HALVES;
                const uint64_t four = (even | (odd << 16)) ^ (uint64_t(SUM_BIAS) * 0x0001000100010001ull);
                std::memcpy(line.sums.data() + size_t(x) * 4, &four, 8);
            }
        }
    }
    const Stretch* stretch = nullptr;
    const Texture* texture = nullptr;
    Line lines[3];
};

// StretchDown's pixels [k, count) without vectors. Channels 0 and 2, 1 and 3 in the halves of 64
// bits: a sum stays below 2^29. An opaque picture's alpha comes out 255 and no colour above it (the
// weights of both taps add up to 4096), so nothing is clamped; a row that takes nothing of the
// lower one (a third of them at three times the size) need not read it.
template <bool Opaque, bool UpperOnly>
void StretchDownPlain(const uint16_t* upper, const uint16_t* lower, uint32_t up, uint32_t low, int k, int count,
                      uint32_t* out) {
    constexpr uint64_t HALVES = 0x0000FFFF0000FFFFull, HALF = (1ull << 19) | (1ull << 51);
    const uint64_t flip = uint64_t(SUM_BIAS) * 0x0001000100010001ull;
    for (; k < count; ++k) {
        uint64_t u, l = 0;
        std::memcpy(&u, upper + size_t(k) * 4, 8);
        u ^= flip;
        uint64_t even = (u & HALVES) * up + HALF, odd = ((u >> 16) & HALVES) * up + HALF;
        if (!UpperOnly) {
            std::memcpy(&l, lower + size_t(k) * 4, 8);
            l ^= flip;
            even += (l & HALVES) * low;
            odd += ((l >> 16) & HALVES) * low;
        }
        if (Opaque) {
            // Each channel is below 256: both of a half brought together by one shift.
            const uint64_t e = (even >> 20) & 0x000000FF000000FFull, o = (odd >> 20) & 0x000000FF000000FFull;
            out[k] = uint32_t(e | (e >> 16)) | (uint32_t(o | (o >> 16)) << 8);
            continue;
        }
        const uint32_t v0 = uint32_t(even >> 20) & 0xFFF, v2 = uint32_t(even >> 52);
        const uint32_t v1 = uint32_t(odd >> 20) & 0xFFF, v3 = uint32_t(odd >> 52);
        const uint32_t alpha = std::min(255u, v3);
        out[k] = (alpha << 24) | (std::min(v2, alpha) << 16) | (std::min(v1, alpha) << 8) | std::min(v0, alpha);
    }
}

// `count` pixels from two rows of sums, exactly as Resampled finishes them: down between the rows,
// rounded, colours kept within alpha.
void StretchDown(const uint16_t* upper, const uint16_t* lower, uint32_t up, uint32_t low, int count,
                 [[maybe_unused]] bool opaque, uint32_t* out) {
    int k = 0;
#if defined(__SSE2__)
    // Each channel of both rows in one multiply-add: the sums are kept 32768 down (SUM_BIAS) to
    // multiply as signed, which takes 32768 times both weights off the result, put back with the
    // rounding.
    const __m128i weights = _mm_set1_epi32(int32_t(up | (low << 16)));
    const __m128i bias = _mm_set1_epi32(int32_t(32768u * (up + low) + (1u << 19)));
    auto pixel = [&](__m128i pairs) { return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), bias), 20); };
    const int vectorEnd = Vector() ? count : 0;
    for (; k + 4 <= vectorEnd; k += 4) {
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + size_t(k) * 4));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + size_t(k) * 4 + 8));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + size_t(k) * 4));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + size_t(k) * 4 + 8));
        const __m128i first = _mm_packs_epi32(pixel(_mm_unpacklo_epi16(t0, b0)), pixel(_mm_unpackhi_epi16(t0, b0)));
        const __m128i second = _mm_packs_epi32(pixel(_mm_unpacklo_epi16(t1, b1)), pixel(_mm_unpackhi_epi16(t1, b1)));
        __m128i v = _mm_packus_epi16(first, second);
        if (!opaque) {
            // Each colour no more than its alpha: the alpha byte spread over its pixel.
            __m128i alpha = _mm_srli_epi32(v, 24);
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
            v = _mm_min_epu8(v, _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v);
    }
#endif
    if (opaque && low == 0) {
        StretchDownPlain<true, true>(upper, lower, up, low, k, count, out);
    } else if (opaque) {
        StretchDownPlain<true, false>(upper, lower, up, low, k, count, out);
    } else {
        StretchDownPlain<false, false>(upper, lower, up, low, k, count, out);
    }
}

}  // namespace

bool Rasterizer::OpaqueCore(const PixelQuad& q, const Texture& texture, PixelQuad& core) {
    if (texture.width <= 0 || texture.height <= 0 || q.color.a < 1.0f) return false;
    if (texture.coreX1 - texture.coreX0 <= 2 || texture.coreY1 - texture.coreY0 <= 2) return false;
    // The box in the quad's uv range, a texel in from each side, as fractions s along the bottom
    // edge and t up the left edge.
    const float w = float(texture.width), h = float(texture.height);
    const float u0 = q.uvMin.x * w, du = (q.uvMax.x - q.uvMin.x) * w;
    const float v0 = q.uvMax.y * h, dv = (q.uvMin.y - q.uvMax.y) * h;
    if (std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f) return false;
    float sa = (float(texture.coreX0 + 1) - u0) / du, sb = (float(texture.coreX1 - 1) - u0) / du;
    float ta = (float(texture.coreY0 + 1) - v0) / dv, tb = (float(texture.coreY1 - 1) - v0) / dv;
    if (sa > sb) std::swap(sa, sb);
    if (ta > tb) std::swap(ta, tb);
    // And a pixel in from the quad's own edges, where rounding decides which pixels it covers.
    const float e1x = q.x[1] - q.x[0], e1y = q.y[1] - q.y[0], e2x = q.x[3] - q.x[0], e2y = q.y[3] - q.y[0];
    const float ps = 1.0f / std::max(1.0f, std::hypot(e1x, e1y)), pt = 1.0f / std::max(1.0f, std::hypot(e2x, e2y));
    sa = std::max(sa, ps), ta = std::max(ta, pt), sb = std::min(sb, 1.0f - ps), tb = std::min(tb, 1.0f - pt);
    if (sb - sa <= 0.0f || tb - ta <= 0.0f) return false;
    const float s[4] = {sa, sb, sb, sa}, t[4] = {ta, ta, tb, tb};
    core = q;
    for (int i = 0; i < 4; ++i) {
        core.x[i] = q.x[0] + s[i] * e1x + t[i] * e2x;
        core.y[i] = q.y[0] + s[i] * e1y + t[i] * e2y;
    }
    return true;
}

void Rasterizer::DrawTextured(Framebuffer& fb, const ClipRect& clip, const PixelQuad& q,
                              const Texture& texture, const Texture* scaled, const Cover* cover,
                              const Stretch* stretch) {
    if (texture.width <= 0 || texture.height <= 0) return;
    const Tint tint(q.color);
    if (tint.a == 0) return;
    const Uncovered uncovered(cover);
    auto pieces = [&](int y, int xa, int xb, auto draw) { uncovered.Row(y, xa, xb, draw); };
    int x0, y0, x1, y1;
    if (Upright(q, x0, y0, x1, y1)) {
        const int cx0 = std::max(x0, clip.x0), cx1 = std::min(x1, clip.x1);
        const int cy0 = std::max(y0, clip.y0), cy1 = std::min(y1, clip.y1);
        if (cx1 <= cx0 || cy1 <= cy0) return;
        if (scaled && scaled->width == x1 - x0 && scaled->height == y1 - y0) {
            const bool copy = scaled->opaque && tint.white;
            for (int y = cy0; y < cy1; ++y) {
                uint32_t* row = fb.pixels + size_t(y) * size_t(fb.pitch);
                const uint32_t* texels = scaled->pixels.data() + size_t(y - y0) * size_t(scaled->width);
                auto src = [&](int x) { return texels + (x - x0); };
                // Untinted: the row's opaque run is copied, only its edges are blended.
                int runStart = cx1, runEnd = cx1;
                if (copy) {
                    runStart = cx0;
                } else if (tint.white && !scaled->opaqueRuns.empty()) {
                    const auto [first, last] = scaled->opaqueRuns[size_t(y - y0)];
                    runStart = std::clamp(x0 + first, cx0, cx1);
                    runEnd = std::clamp(x0 + last, runStart, cx1);
                }
                pieces(y, cx0, cx1, [&](int a, int b) {
                    const int rs = std::clamp(runStart, a, b), re = std::clamp(runEnd, rs, b);
                    BlendTinted(row + a, src(a), rs - a, tint);
                    if (re > rs) std::memcpy(row + rs, src(rs), size_t(re - rs) * 4);
                    BlendTinted(row + re, src(re), b - re, tint);
                });
            }
            return;
        }
        if (stretch && stretch->width == x1 - x0 && stretch->height == y1 - y0) {
            // Each pixel as Resampled makes it: across both source rows, then down between them.
            thread_local StretchLines lines;
            lines.Reset(*stretch, texture);
            uint32_t texels[CHUNK];
            for (int y = cy0; y < cy1; ++y) {
                const Stretch::Tap& r = stretch->rows[size_t(y - y0)];
                uint32_t* row = fb.pixels + size_t(y) * size_t(fb.pitch);
                pieces(y, cx0, cx1, [&](int a, int b) {
                    const uint16_t *upper, *lower;
                    lines.Get(r.first, r.second, a - x0, b - x0, upper, lower);
                    const uint32_t up = uint32_t(r.firstWeight), low = uint32_t(r.secondWeight);
                    if (stretch->opaque && tint.white) {  // every pixel opaque: straight into the row
                        StretchDown(upper + size_t(a - x0) * 4, lower + size_t(a - x0) * 4, up, low, b - a, true, row + a);
                        return;
                    }
                    for (int x = a; x < b; x += CHUNK) {
                        const int m = std::min(CHUNK, b - x);
                        StretchDown(upper + size_t(x - x0) * 4, lower + size_t(x - x0) * 4, up, low, m, stretch->opaque,
                                    texels);
                        BlendTinted(row + x, texels, m, tint);
                    }
                });
            }
            return;
        }
        // Nearest texel of each pixel centre, looked up once a column.
        const float su0 = q.uvMin.x * float(texture.width), su1 = q.uvMax.x * float(texture.width);
        const float sv0 = q.uvMin.y * float(texture.height), sv1 = q.uvMax.y * float(texture.height);
        const float qx0 = q.x[0], qw = q.x[1] - q.x[0], qy0 = q.y[3], qh = q.y[0] - q.y[3];
        thread_local std::vector<int> columns;
        columns.resize(size_t(cx1 - cx0));
        for (int x = cx0; x < cx1; ++x) {
            const float u = su0 + (float(x) + 0.5f - qx0) / qw * (su1 - su0);
            columns[size_t(x - cx0)] = std::clamp(int(u), 0, texture.width - 1);
        }
        uint32_t texels[CHUNK];
        for (int y = cy0; y < cy1; ++y) {
            const float v = sv0 + (float(y) + 0.5f - qy0) / qh * (sv1 - sv0);
            const uint32_t* src = texture.pixels.data() +
                                  size_t(std::clamp(int(v), 0, texture.height - 1)) * size_t(texture.width);
            uint32_t* row = fb.pixels + size_t(y) * size_t(fb.pitch);
            pieces(y, cx0, cx1, [&](int a, int b) {
                for (int x = a; x < b; x += CHUNK) {
                    const int m = std::min(CHUNK, b - x);
                    const int* column = columns.data() + (x - cx0);
                    for (int k = 0; k < m; ++k) texels[k] = src[column[k]];
                    BlendTinted(row + x, texels, m, tint);
                }
            });
        }
        return;
    }
    // Turned or mirrored: s runs along the bottom edge, t up the left edge. Texel coordinates step
    // linearly along the row in 16.16 fixed point, between the row's first and last texel clamped
    // to the texture, so every step between lies inside it too.
    const float w = float(texture.width), h = float(texture.height);
    const float u0 = q.uvMin.x * w, du = (q.uvMax.x - q.uvMin.x) * w;
    const float v0 = q.uvMax.y * h, dv = (q.uvMin.y - q.uvMax.y) * h;
    const uint32_t* texels = texture.pixels.data();
    const uint32_t* marked = texture.marked.size() == texture.pixels.size() ? texture.marked.data() : nullptr;
    const int stride = texture.width;
    // Past 4096 texels a side four steps at once could leave 32 bits.
    const bool wide = texture.width > 4096 || texture.height > 4096;
    // Clamped first, a value is not negative and its floor is its truncation: no call to floor.
    auto fixed = [](float value, int size) {
        return int32_t(std::clamp(value * 65536.0f, 0.0f, float(size) * 65536.0f - 1.0f));
    };
    const float e1x = q.x[1] - q.x[0], e1y = q.y[1] - q.y[0], e2x = q.x[3] - q.x[0], e2y = q.y[3] - q.y[0];
    const EdgeCoverage edges(e1x, e1y, e2x, e2y, e1x * e2y - e1y * e2x);
    // The four-at-a-time loops gather a row of texels and blend it after: blending each four as
    // they are gathered measured no sooner there.
#if defined(__SSE2__)
    const bool fours = !wide && Vector();
#else
    const bool fours = false;
#endif
    Scan(fb, clip, q, edges, [&](uint32_t* row, int y, int xa, int xb, int ia, int ib, float s0, float ds, float t0, float dt) {
        // The smoothed edges: the nearest texel inside (clamped to the texture), times the part
        // covered, written where the row's texels go.
        auto edge = [&](int a, int b, uint32_t* into) {
            const int lastU = texture.width - 1, lastV = texture.height - 1;
            // Each pixel's values come from its own column, so it comes out the same wherever a
            // part starts.
            int x = a;
#if defined(__SSE2__)
            if (fours) {
                // Four columns at a time, in the same operations on floats in the same order; the
                // columns past b are clamped into the texture like the rest and not kept.
                const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
                const __m128 vs0 = _mm_set1_ps(s0), vds = _mm_set1_ps(ds), vt0 = _mm_set1_ps(t0), vdt = _mm_set1_ps(dt);
                const __m128 ls = _mm_set1_ps(edges.ls), lt = _mm_set1_ps(edges.lt);
                const __m128 ls1 = _mm_add_ps(ls, one), lt1 = _mm_add_ps(lt, one);
                const __m128 vu0 = _mm_set1_ps(u0), vdu = _mm_set1_ps(du), vv0 = _mm_set1_ps(v0), vdv = _mm_set1_ps(dv);
                const __m128 maxU = _mm_set1_ps(float(lastU)), maxV = _mm_set1_ps(float(lastV));
                const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), full = _mm_set1_epi32(256);
                const __m128i scale = _mm_set1_epi32(1 | (stride << 16)), zeroi = _mm_setzero_si128();
                // EdgeCoverage::Across: std::min(v, 1) is min(1, v) here and std::max(0, v) max(v, 0).
                auto across = [&](__m128 in, __m128 width1) {
                    const __m128 sum = _mm_add_ps(_mm_min_ps(one, in), _mm_min_ps(one, _mm_sub_ps(width1, in)));
                    return _mm_max_ps(_mm_sub_ps(sum, one), zero);
                };
                for (; x < b; x += 4) {
                    const __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lanes));
                    const __m128 s = _mm_add_ps(vs0, _mm_mul_ps(vds, fx)), t = _mm_add_ps(vt0, _mm_mul_ps(vdt, fx));
                    const __m128 covered = _mm_mul_ps(across(_mm_add_ps(_mm_mul_ps(s, ls), half), ls1),
                                                      across(_mm_add_ps(_mm_mul_ps(t, lt), half), lt1));
                    __m128i cover = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(covered, _mm_set1_ps(256.0f)), half));
                    // At most 256, where Scaled keeps the texel: p × 256 >> 8 is p.
                    const __m128i over = _mm_cmpgt_epi32(cover, full);
                    cover = _mm_or_si128(_mm_and_si128(over, full), _mm_andnot_si128(over, cover));
                    const __m128i tu = _mm_cvttps_epi32(_mm_min_ps(maxU, _mm_max_ps(_mm_add_ps(vu0, _mm_mul_ps(s, vdu)), zero)));
                    const __m128i tv = _mm_cvttps_epi32(_mm_min_ps(maxV, _mm_max_ps(_mm_add_ps(vv0, _mm_mul_ps(t, vdv)), zero)));
                    const __m128i at = _mm_madd_epi16(_mm_or_si128(tu, _mm_slli_epi32(tv, 16)), scale);
                    const __m128i t0 = _mm_cvtsi32_si128(int(texels[_mm_cvtsi128_si32(at)]));
                    const __m128i t1 = _mm_cvtsi32_si128(int(texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0x55))]));
                    const __m128i t2 = _mm_cvtsi32_si128(int(texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xAA))]));
                    const __m128i t3 = _mm_cvtsi32_si128(int(texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xFF))]));
                    const __m128i four = _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
                    // Each channel times its pixel's cover, >> 8, as Scaled does.
                    const __m128i c16 = _mm_packs_epi32(cover, cover);
                    const __m128i pairs = _mm_unpacklo_epi16(c16, c16);
                    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(four, zeroi), _mm_unpacklo_epi32(pairs, pairs));
                    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(four, zeroi), _mm_unpackhi_epi32(pairs, pairs));
                    const __m128i result = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
                    if (b - x >= 4) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(into), result);
                        into += 4;
                    } else {
                        alignas(16) uint32_t kept[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(kept), result);
                        for (int k = 0; k < b - x; ++k) *into++ = kept[k];
                    }
                }
                return;
            }
#endif
            for (; x < b; ++x) {
                const float s = s0 + ds * float(x), t = t0 + dt * float(x);
                const float covered = EdgeCoverage::Across(s * edges.ls + 0.5f, edges.ls) *
                                      EdgeCoverage::Across(t * edges.lt + 0.5f, edges.lt);
                const int tu = int(std::min(std::max(0.0f, u0 + s * du), float(lastU)));
                const int tv = int(std::min(std::max(0.0f, v0 + t * dv), float(lastV)));
                *into++ = Scaled(texels[tv * stride + tu], uint32_t(covered * 256.0f + 0.5f));
            }
        };
        const int n = ib - ia;
        int32_t fu0 = 0, fv0 = 0, dfu = 0, dfv = 0;
        if (n > 0) {
            const float sa = s0 + ds * float(ia), ta = t0 + dt * float(ia);
            const float sb = sa + ds * float(n - 1), tb = ta + dt * float(n - 1);
            fu0 = fixed(u0 + sa * du, texture.width), fv0 = fixed(v0 + ta * dv, texture.height);
            const int32_t lastU = fixed(u0 + sb * du, texture.width), lastV = fixed(v0 + tb * dv, texture.height);
            if (n > 1) dfu = Quotient(lastU - fu0, n - 1), dfv = Quotient(lastV - fv0, n - 1);
        }
        uint32_t fetched[CHUNK];
        pieces(y, xa, xb, [&](int a, int b) {
            // The edges before and after the whole part, then the whole part in the same steps as
            // along the whole row.
            const int from = std::clamp(ia, a, b), to = std::clamp(ib, from, b);
            for (const auto& [ea, eb] : {std::pair{a, from}, std::pair{to, b}}) {
                for (int x = ea; x < eb; x += CHUNK) {
                    const int m = std::min(CHUNK, eb - x);
                    edge(x, x + m, fetched);
                    BlendTinted(row + x, fetched, m, tint);
                }
            }
            if (tint.white && !fours) {  // straight over the row
                FetchOver(texture, marked, fu0 + (from - ia) * dfu, fv0 + (from - ia) * dfv, dfu, dfv, row + from,
                          to - from);
                return;
            }
            for (int x = from; x < to; x += CHUNK) {
                const int m = std::min(CHUNK, to - x);
                const int32_t fu = fu0 + (x - ia) * dfu, fv = fv0 + (x - ia) * dfv;
                if (marked)
                    FetchMarked(texture, marked, wide, fu, fv, dfu, dfv, fetched, m);
                else
                    FetchNearest(texels, stride, wide, fu, fv, dfu, dfv, fetched, m);
                BlendTinted(row + x, fetched, m, tint);
            }
        });
    });
}

}  // namespace engine::render
