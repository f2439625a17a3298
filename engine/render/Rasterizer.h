#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Platform.h"

// The CPU drawing of the software path: textured quads (upright or turned) composited
// into a 32-bit framebuffer (0xAARRGGBB, premultiplied in the textures), clipped to a rectangle, so
// several threads can each draw one band of the same frame. No SDL here, so it is tested alone.
namespace engine::render {

// Sorts lists of the drawing's own that hold a handful or a few hundred: insertion sort up to 16,
// heap sort past that. Each element type std::sort is given costs the page kilobytes of code.
template <class It, class Less = std::less<>>
void SortFew(It first, It last, Less less = {}) {
    if (last - first > 16) {
        std::make_heap(first, last, less);
        std::sort_heap(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

// A box of rows [top, bottom) by columns [left, right).
struct RowBox {
    int top, bottom, left, right;
};

// The box grown from row `start` (columns span(start).first to span(start).second) within rows
// [minY, maxY), taking in the row above or below while its area grows; row y may add columns
// [span(y).first, span(y).second). Started from a middle row, it finds a large opaque box without
// the rows of a rounded corner narrowing it.
template <class Span>
RowBox GrowBoxWhileAreaGrows(int minY, int maxY, int start, Span span) {
    const std::pair<int, int> first = span(start);
    RowBox box{start, start + 1, first.first, first.second};
    while (true) {
        const auto grown = [&](int y, int& l, int& r) {
            const std::pair<int, int> run = span(y);
            l = std::max(box.left, run.first);
            r = std::min(box.right, run.second);
            return long(std::max(0, r - l)) * long(box.bottom - box.top + 1);
        };
        int la = 0, ra = 0, lb = 0, rb = 0;
        const long above = box.top > minY ? grown(box.top - 1, la, ra) : -1;
        const long below = box.bottom < maxY ? grown(box.bottom, lb, rb) : -1;
        if (std::max(above, below) <= long(box.right - box.left) * long(box.bottom - box.top)) return box;
        if (above >= below) {
            --box.top;
            box.left = la, box.right = ra;
        } else {
            ++box.bottom;
            box.left = lb, box.right = rb;
        }
    }
}

struct Stretch;

// Pixels ready to draw: premultiplied 0xAARRGGBB, row 0 at the top.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool opaque = false;
    // The longest run of fully opaque texels of each row, [first, second): copied, not blended.
    std::vector<std::pair<int, int>> opaqueRuns;
    // A box of opaque texels grown from the middle row, [x0, x1) by [y0, y1); empty when none.
    int coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;

    // The texels again, with those near a sharp change of alpha (the painted outline of a picture)
    // replaced by EDGE_MARK; empty until FindAlphaEdges. A turned quad filters its picture there,
    // so its outline does not turn into steps; elsewhere it takes the nearest texel, and one look
    // at a texel tells which.
    std::vector<uint32_t> marked;
    bool alphaEdgesFound = false;  // looked for (marked stays empty when there are none)
    // No premultiplied texel has a colour above its alpha.
    static constexpr uint32_t EDGE_MARK = 0x00FFFFFFu;

    // Finds each row's opaque run and the opaque box (done by the constructors below).
    void FindOpaqueRuns();
    // Fills `marked` (once; a texture drawn only upright never needs it).
    void FindAlphaEdges();

    // Converts a straight-alpha RGBA bitmap.
    static Texture FromBitmap(const Bitmap& bitmap);
    // A region of this texture resampled (box-filtered when shrinking, bilinear when growing).
    Texture Resampled(int srcX, int srcY, int srcW, int srcH, int dstW, int dstH) const;
    // The same as Resampled for a region grown both ways, drawn through a Stretch of it: several
    // times sooner (a screen background's copy in a few milliseconds). `storage`: pixels to reuse.
    Texture Grown(const Stretch& stretch, std::vector<uint32_t> storage = {}) const;
};

// A region of a texture grown to a quad's whole-pixel size, sampled as Resampled would make the
// copy (the same pixels) but as it is drawn, so a large stretched picture (a screen background)
// needs no copy of its own. Only for growing along both axes.
struct Stretch {
    int width = 0, height = 0;  // the size drawn
    // For each column and row drawn: the two source texels and their weights (in 1/4096).
    struct Tap {
        int first, second, firstWeight, secondWeight;
    };
    std::vector<Tap> columns, rows;
    // Each column's two weights in one 32-bit lane, first | second << 16, as a multiply-add takes them.
    std::vector<int32_t> columnWeights;
    // Columns [pairedFrom, pairedTo) take two texels side by side (the rest are clamped at an
    // edge of the texture): both are read in one load.
    int pairedFrom = 0, pairedTo = 0;
    // For each row drawn: columns certainly opaque (both source rows opaque under both taps).
    std::vector<std::pair<int, int>> opaqueRuns;
    bool opaque = false;

    // False when the region does not grow both ways.
    static bool Of(const Texture& texture, int srcX, int srcY, int srcW, int srcH, int dstW, int dstH,
                   Stretch& out);
};

struct Framebuffer {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
};

struct ClipRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

// One quad in framebuffer pixels: corners bottom-left, bottom-right, top-right, top-left (y down).
struct PixelQuad {
    float x[4];
    float y[4];
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
    Color color;
};

// Where quads drawn later cover a quad opaquely: its pixels there are left alone.
struct Cover {
    // The opaque middles of quads drawn over it (see Rasterizer::OpaqueCore).
    std::vector<PixelQuad> cores;
    // Rows [y0, y1) with the same covered columns, spans[first, first + count): [first, second)
    // sorted and apart. One list of spans for all, so a cover reused frame after frame allocates none.
    struct Band {
        int y0 = 0, y1 = 0;
        size_t first = 0, count = 0;
    };
    std::vector<Band> bands;
    std::vector<std::pair<int, int>> spans;
    bool Empty() const { return cores.empty() && bands.empty(); }
};

class Rasterizer {
  public:
    // Fills the clip with one colour (opaque).
    static void Fill(Framebuffer& fb, const ClipRect& clip, uint32_t argb);
    // A flat-coloured quad (no texture); pixels under `cover` are left alone.
    static void DrawFlat(Framebuffer& fb, const ClipRect& clip, const PixelQuad& quad, const Cover* cover = nullptr);
    // A textured quad. `scaled`, when given, is the texture already resampled to the quad's
    // whole-pixel size (upright quads only): it is copied one to one; `stretch` samples it so
    // instead. Pixels under `cover` are left alone.
    static void DrawTextured(Framebuffer& fb, const ClipRect& clip, const PixelQuad& quad,
                             const Texture& texture, const Texture* scaled, const Cover* cover = nullptr,
                             const Stretch* stretch = nullptr);
    // The part of a textured quad that is certainly drawn opaque (a margin of a texel inside its
    // opaque box), as a quad; false when there is none.
    static bool OpaqueCore(const PixelQuad& quad, const Texture& texture, PixelQuad& core);
    // Whether a quad is an upright rectangle, and its whole-pixel destination.
    static bool Upright(const PixelQuad& quad, int& x0, int& y0, int& x1, int& y1);
    // Whether the loops that take four pixels at a time (where the processor has them) are used;
    // on by default. Tests turn them off to compare them with the plain loops, pixel for pixel.
    static void UseVectorPaths(bool on);
};

}  // namespace engine::render
