#pragma once

#include <vector>

#include "art/Raster.h"

// A tileable field of wood grain (rings warped by noise, fine fibres), computed once at start-up
// and sampled by every wooden sprite at its own offset and scale, so all wood matches and the
// noise is paid for once.
namespace game::art {

class WoodGrain {
  public:
    static constexpr int SIZE = 256;  // a power of two: sampling wraps with a mask
    WoodGrain();
    // Grain at a pixel, -1 (dark late wood) to 1 (light early wood); grain runs along x.
    float At(float x, float y) const {
        const int ix = int(std::floor(x)) & (SIZE - 1), iy = int(std::floor(y)) & (SIZE - 1);
        return values[size_t(iy) * SIZE + size_t(ix)];
    }
    // A wood colour: the base tinted by the grain with the given contrast.
    Rgba Wood(Rgba base, float x, float y, float contrast = 1.0f) const {
        const float g = At(x, y) * contrast;
        return Shade(base, 1.0f + 0.11f * g - 0.05f * g * g);
    }

  private:
    void Rows(int first, int end);
    std::vector<float> values;
};

}  // namespace game::art
