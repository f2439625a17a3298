#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

// Pixels in memory (RGBA, 8 bits a channel, straight alpha, row 0 at the top) and the sprite that
// names a bitmap. Art is painted into bitmaps at start-up; text is rasterised into them.
namespace engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR in memory order R, G, B, A
    uint32_t version = 0;          // bumped on every change, so backends can refresh textures
    // Where its maker knows it, the box (x0, y0, x1, y1) beyond which every pixel is clear; empty
    // (x1 <= x0) when not known. A renderer looking for the inked pixels need look only inside it.
    int inkBox[4] = {0, 0, 0, 0};

    Bitmap() = default;
    Bitmap(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    static uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
};

struct Sprite {
    std::string name;
    std::shared_ptr<const Bitmap> bitmap;
    // Nine-slice borders in bitmap pixels (left, bottom, right, top); all zero draws it stretched.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    // Layout units that one bitmap pixel of a border covers when sliced.
    float pixelsPerUnit = 1.0f;

    bool IsSliced() const { return borderLeft + borderRight + borderTop + borderBottom > 0; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
