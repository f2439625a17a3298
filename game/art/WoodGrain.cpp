#include "art/WoodGrain.h"

#include <stb/stb_perlin.h>

#include <vector>

#include "engine/Parallel.h"

namespace game::art {

WoodGrain::WoodGrain() : values(size_t(SIZE) * SIZE) {
    // Every painter waits for the grain, so its rows are shared out among a few threads.
    constexpr int BANDS = 4;
    engine::RunParallel(BANDS, [this](size_t band) {
        Rows(int(band) * SIZE / BANDS, (int(band) + 1) * SIZE / BANDS);
    });
}

void WoodGrain::Rows(int first, int end) {
    constexpr float RINGS = 10.0f;  // whole ring periods across the tile keep it seamless
    for (int y = first; y < end; ++y) {
        const float v = float(y) / SIZE;
        for (int x = 0; x < SIZE; ++x) {
            const float u = float(x) / SIZE;
            const float warp = stb_perlin_noise3(u * 2.0f, v * 4.0f, 0.3f, 2, 4, 0);
            const float fibre = stb_perlin_noise3(u * 4.0f, v * 64.0f, 1.7f, 4, 64, 0);
            const float phase = v * RINGS + warp * 1.6f;
            const float ring = std::sin(phase * 2.0f * engine::PI);
            // Late wood is a thin dark line, early wood a broad light band.
            const float late = std::pow(std::max(0.0f, ring), 6.0f);
            values[size_t(y) * SIZE + size_t(x)] =
                std::clamp(0.55f - 1.4f * late + 0.6f * fibre, -1.0f, 1.0f);
        }
    }
}

}  // namespace game::art
