#include "engine/Random.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// std::nextafter(x, +infinity) without its library call, which every float draw made.
float NextUp(float x) {
    if (!std::isfinite(x)) return std::nextafter(x, INFINITY);
    if (x == 0.0f) return std::numeric_limits<float>::denorm_min();
    // The browser build's standard library has no std::bit_cast.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = x > 0.0f ? bits + 1 : bits - 1;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

// The draws are made here from the generator's raw output, not by the standard library's
// distributions: libstdc++ and libc++ turn the same numbers into different values, and a seed must
// give the same game in the desktop and the browser builds. The arithmetic is libstdc++'s own
// (Lemire's multiply-and-reject for integers, one 64-bit draw scaled down for floats), so the
// desktop's seeded games are the ones they always were.

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    unsigned __int128 product = static_cast<unsigned __int128>(generator()) * span;
    uint64_t low = uint64_t(product);
    if (low < span) {
        // Products whose low half falls below this would favour some values: drawn again.
        const uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(generator()) * span;
            low = uint64_t(product);
        }
    }
    return int(int64_t(minInclusive) + int64_t(uint64_t(product >> 64)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // The upper end is drawn too: the half-open range reaches just past it.
    const float end = NextUp(maxInclusive);
    // A float in [0, 1): one draw over 2^64, kept below 1 when rounding reaches it.
    float unit = float(generator()) / 18446744073709551616.0f;
    if (unit >= 1.0f) unit = 0x1.fffffep-1f;  // the float just below 1
    const float v = unit * (end - minInclusive) + minInclusive;
    return v > maxInclusive ? maxInclusive : v;
}

}  // namespace engine
