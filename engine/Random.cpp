#include "engine/Random.h"

#include <cmath>

namespace engine {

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
    const float end = std::nextafter(maxInclusive, INFINITY);
    // A float in [0, 1): one draw over 2^64, kept below 1 when rounding reaches it.
    float unit = float(generator()) / 18446744073709551616.0f;
    if (unit >= 1.0f) unit = std::nextafter(1.0f, 0.0f);
    const float v = unit * (end - minInclusive) + minInclusive;
    return v > maxInclusive ? maxInclusive : v;
}

}  // namespace engine
