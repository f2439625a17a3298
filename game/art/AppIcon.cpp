#include "art/Bevel.h"
#include "art/Painters.h"

// The application's icon: a few wooden blocks set in a small walnut board. It is painted at each
// size it is shown at rather than scaled, so a 16-pixel icon gets whole-pixel cells and fewer of
// them, and stays legible where a shrunken 3 by 3 board would blur.
namespace game::art {

namespace {

// A filled slot of the board, row and column from the top left, in a block colour.
struct Placed {
    int row, column, colorId;
};

// Small sizes show two by two cells: an L of three blocks beside one empty slot. Larger ones show
// three by three: an L and an upright pair, with empty slots to fill.
const std::vector<Placed> SMALL_LAYOUT = {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}};
const std::vector<Placed> LARGE_LAYOUT = {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 2, 1}, {2, 2, 1}};
constexpr int SMALL_BELOW = 48;  // sizes under this many pixels get the two by two board

const Rgba FRAME_WOOD = Hex(0x7A4A2A);
const Rgba WELL = Hex(0x4E2E19);
const Rgba SLOT = Hex(0x93613A);
const Rgba SHADOW = Hex(0x1A0C04, 0.5f);

void Slot(Raster& r, const WoodGrain& grain, float cx, float cy, float half, int index) {
    BevelStyle style;
    style.base = index % 2 == 0 ? SLOT : Shade(SLOT, 0.94f);
    style.radius = half * 0.24f;
    style.bevel = std::max(1.0f, half * 0.3f);
    style.light = 0.42f;
    style.recessed = true;
    style.outline = 0.2f;
    style.topGlow = 0.0f;
    style.contrast = 0.3f;
    style.grainScale = 1.3f;
    style.vertical = index % 2 == 1;
    style.grainX = float(index * 97);
    BevelBox(r, &grain, cx, cy, half, half, style);
}

// A block as the board shows it: raised, lit from the upper left, with a soft shadow below.
void Block(Raster& r, const WoodGrain& grain, float cx, float cy, float half, int colorId) {
    const float drop = std::max(0.6f, half * 0.08f);
    BoxShadow(r, cx, cy + drop, half, half, half * 0.26f, std::max(0.6f, half * 0.07f), Hex(0x2A1608, 0.55f));
    BevelStyle style;
    style.base = BlockColor(colorId);
    style.radius = half * 0.26f;
    style.bevel = std::max(1.0f, half * 0.24f);
    style.light = 0.45f;
    style.grainScale = 0.9f;
    style.grainX = float(colorId) * 61.0f + cx;
    style.grainY = float(colorId) * 37.0f;
    style.topGlow = 0.08f;
    style.outline = half < 6.0f ? 0.3f : 0.45f;  // a one-pixel rim would swallow a tiny block
    BevelBox(r, &grain, cx, cy, half, half, style);
}

// The well with its cells around the middle of a `size` square, `half` pixels from its centre to
// its edge at most. Cells and well keep to whole pixels, so small sizes stay sharp; a pixel left
// over goes to the lower right, the side in shade.
void Cells(Raster& r, const WoodGrain& grain, int size, float half, bool small) {
    const int cells = small ? 2 : 3;
    const int gap = std::max(1, int(std::lround(half * 0.05f)));
    const int cell = (int(2.0f * half) - gap * (cells + 1)) / cells;
    const int inner = cell * cells + gap * (cells + 1);
    const int left = (size - inner) / 2;
    const float wellHalf = float(inner) * 0.5f, wellCentre = float(left) + wellHalf;
    BevelStyle well;
    well.base = WELL;
    well.radius = wellHalf * 0.14f;
    well.bevel = std::max(1.0f, wellHalf * 0.05f);
    well.light = 0.5f;
    well.recessed = true;
    well.outline = 0.3f;
    well.topGlow = 0.0f;
    BevelBox(r, nullptr, wellCentre, wellCentre, wellHalf, wellHalf, well);
    const float cellHalf = float(cell) * 0.5f;
    auto centre = [&](int i) { return float(left + gap + i * (cell + gap)) + cellHalf; };
    const auto& layout = small ? SMALL_LAYOUT : LARGE_LAYOUT;
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            const bool filled = std::any_of(layout.begin(), layout.end(), [&](const Placed& p) {
                return p.row == row && p.column == column;
            });
            if (!filled) Slot(r, grain, centre(column), centre(row), cellHalf, row * cells + column);
        }
    for (const Placed& p : layout) Block(r, grain, centre(p.column), centre(p.row), cellHalf, p.colorId);
}

}  // namespace

std::shared_ptr<engine::Bitmap> PaintAppIcon(const WoodGrain& grain, int size, bool maskable) {
    const float s = float(size), c = s * 0.5f;
    const bool small = size < SMALL_BELOW;
    Raster r(size, size);
    BevelStyle frame;
    frame.base = FRAME_WOOD;
    frame.light = 0.38f;
    frame.grainScale = std::max(0.6f, 256.0f / s);  // the same few rings at every size
    frame.grainX = 17.0f;
    if (maskable) {
        // Full bleed: the launcher cuts its own shape, so the walnut runs to every edge and only
        // what lies within the middle 80% circle is sure to be seen; the well's corners touch it.
        frame.radius = 0.0f;
        frame.bevel = 0.0f;
        frame.outline = 0.0f;
        BevelBox(r, &grain, c, c, c, c, frame);
        Cells(r, grain, size, s * 0.4f / std::sqrt(2.0f), small);
        return r.ToBitmap();
    }
    const float margin = small ? 0.0f : s * 0.035f;
    const float half = c - margin - (small ? 0.0f : s * 0.01f);
    if (!small) BoxShadow(r, c, c + s * 0.012f, half, half, s * 0.16f, s * 0.015f, SHADOW);
    frame.radius = s * (small ? 0.2f : 0.16f);
    frame.bevel = std::max(1.0f, s * 0.045f);
    frame.outline = 0.5f;
    BevelBox(r, &grain, c, c - (small ? 0.0f : s * 0.004f), half, half, frame);
    Cells(r, grain, size, half - std::max(1.5f, s * 0.075f), small);
    return r.ToBitmap();
}

}  // namespace game::art
