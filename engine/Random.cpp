#include "engine/Random.h"

#include <cmath>

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(generator);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, std::nextafter(maxInclusive, INFINITY));
    const float v = dist(generator);
    return v > maxInclusive ? maxInclusive : v;
}

}  // namespace engine
