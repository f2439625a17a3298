#pragma once

#include "art/Raster.h"
#include "art/WoodGrain.h"

// The one way a wooden thing is lit in this game: a rounded slab whose bevelled rim catches the
// light from the upper left, raised (blocks, buttons, frames) or sunk (board slots, tray tiles).
namespace game::art {

struct BevelStyle {
    Rgba base;
    float radius = 8.0f;
    float bevel = 8.0f;                  // width of the lit rim, pixels
    float light = 0.45f;                 // how much the rim brightens or darkens
    float grainScale = 1.0f;             // grain pixels per bitmap pixel (smaller: broader grain)
    float grainX = 0.0f, grainY = 0.0f;  // where in the grain this piece was cut
    float contrast = 1.0f;
    float outline = 0.45f;  // darkness of the one-pixel rim line
    float topGlow = 0.08f;  // varnish sheen falling off from the top
    bool recessed = false;  // sunk into the surface: the lit side is the lower right
    bool vertical = false;  // grain runs up and down
};

// Paints the slab centred at (cx, cy) with half sizes (hw, hh); grain may be null for flat paint.
void BevelBox(Raster& r, const WoodGrain* grain, float cx, float cy, float hw, float hh, const BevelStyle& s);
// A soft drop shadow of the same slab.
void BoxShadow(Raster& r, float cx, float cy, float hw, float hh, float radius, float blur, Rgba color);

}  // namespace game::art
