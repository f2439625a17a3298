/*
 * Shades each pixel of a rounded slab from its signed distance to the edge, and casts the slab's
 * shadow from the same kind of distance.
 */
#include "art/Bevel.h"

namespace game::art {

void BevelBox(Raster& r, const WoodGrain* grain, float cx, float cy, float hw, float hh,
              const BevelStyle& s) {
    // A radius beyond the shorter half size is cut down to it, so 54 on a 53 by 53 slab gives a
    // circle.
    const float radius = std::min(s.radius, std::min(hw, hh));
    auto sdf = [&](float x, float y) { return RoundBox(x, y, cx, cy, hw, hh, radius); };
    // Unit vector towards the light (upper left, y down).
    const float lx = -0.55f, ly = -0.835f;
    const float top = cy - hh, height = 2 * hh;
    r.Fill(cx - hw, cy - hh, cx + hw, cy + hh, sdf, [&](float x, float y, float d) {
        Rgba c = grain ? grain->Wood(s.base, (s.vertical ? y : x) * s.grainScale + s.grainX,
                                     (s.vertical ? x : y) * s.grainScale + s.grainY, s.contrast)
                       : s.base;
        const float depth = -d;
        float k = 1.0f + s.topGlow * (1.0f - 2.0f * (y - top) / height);
        if (depth < s.bevel) {
            float gx, gy;
            RoundBoxGradient(x, y, cx, cy, hw, hh, radius, gx, gy);
            // Keeps the division finite where the gradient is close to zero.
            const float len = std::max(1e-4f, Length(gx, gy));
            float facing = (gx * lx + gy * ly) / len;  // the outward normal against the light
            if (s.recessed) facing = -facing;
            // The light fades with depth: rim is 1 at the edge; halfway in it is 0.5, giving 0.5 *
            // 0.8 = 0.4 of the full effect; it is 0 where the bevel ends.
            const float rim = 1.0f - depth / s.bevel;
            k += s.light * facing * rim * (0.6f + 0.4f * rim);
        }
        c = Shade(c, k);
        if (depth < 1.5f) c = Mix(c, Shade(s.base, 0.35f), s.outline * (1.0f - depth / 1.5f));
        return c;
    });
}

void BoxShadow(Raster& r, float cx, float cy, float hw, float hh, float radius, float blur, Rgba color) {
    r.Shadow(cx - hw, cy - hh, cx + hw, cy + hh, blur, color,
             [&](float x, float y) { return RoundBox(x, y, cx, cy, hw, hh, radius); });
}

}  // namespace game::art
