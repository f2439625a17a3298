#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A small generator with its own draws (SplitMix64), so the same seed gives the same levels with
// any standard library: the shipped files must be reproducible.
namespace levelgen {

class Random {
  public:
    explicit Random(uint64_t seed) : state(seed) {}

    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // An integer in [0, n); 0 when n <= 0.
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
    // An index drawn in proportion to the weights; -1 when they sum to 0.
    int Weighted(const std::vector<uint64_t>& weights) {
        uint64_t total = 0;
        for (uint64_t w : weights) total += w;
        if (total == 0) return -1;
        uint64_t pick = Next() % total;
        for (size_t i = 0; i < weights.size(); ++i) {
            if (pick < weights[i]) return int(i);
            pick -= weights[i];
        }
        return int(weights.size()) - 1;
    }
    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (int i = int(items.size()) - 1; i > 0; --i)
            std::swap(items[size_t(i)], items[size_t(Below(i + 1))]);
    }

  private:
    uint64_t state;
};

}  // namespace levelgen
