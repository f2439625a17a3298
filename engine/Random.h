#pragma once

#include <cstdint>
#include <random>

// Seedable random numbers with the ranges the game uses.
namespace engine {

class Random {
public:
    void Seed(uint64_t seed) { generator.seed(seed); }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 generator{20261223};
};

}  // namespace engine
