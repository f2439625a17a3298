#include "art/Bevel.h"
#include "art/Painters.h"

// The pieces of play: blocks, the classic boards, the challenge board cells and frame, the tray.
namespace game::art {

namespace {

// Blocks are painted at the largest cell (8 by 8 and challenge boards) and drawn smaller on 10 by 10.
constexpr int BLOCK_PIXELS = 118;
// Board backgrounds at half the layout size: grain and bevels stay soft, the painting stays fast.
constexpr float BOARD_PIXELS_PER_UNIT = 0.5f;
// Both boards sit in the same frame on the classic screen; the border takes up the difference.
constexpr float BOARD_FRAME_UNITS = 1000.0f;

const unsigned BLOCK_TINTS[9] = {
    0xE9C58F,  // birch
    0xF2B33D,  // honey
    0xE8843A,  // orange teak
    0xD0533B,  // cherry
    0xA8573A,  // mahogany
    0x8C5B3B,  // walnut
    0xB9A23F,  // olive ash
    0xE07A62,  // rosewood
    0xC98B4E,  // caramel oak
};

PaintedSprite Block(const WoodGrain& grain, Rgba tint, int colorId, float alpha) {
    const float s = float(BLOCK_PIXELS);
    Raster r(BLOCK_PIXELS, BLOCK_PIXELS);
    const float inset = s * 0.03f, drop = s * 0.04f;
    const float hw = s * 0.5f - inset, hh = s * 0.5f - inset - drop * 0.5f;
    const float cx = s * 0.5f, cy = s * 0.5f - drop * 0.5f;
    BoxShadow(r, cx, cy + drop, hw, hh, s * 0.13f, s * 0.03f, Hex(0x2A1608, 0.5f * alpha));
    BevelStyle style;
    style.base = tint;
    style.base.a = alpha;
    style.radius = s * 0.13f;
    style.bevel = s * 0.12f;
    style.light = 0.42f;
    style.grainScale = 0.9f;
    style.grainX = float(colorId) * 61.0f;
    style.grainY = float(colorId) * 37.0f;
    style.topGlow = 0.07f;
    BevelBox(r, &grain, cx, cy, hw, hh, style);
    // An engraved line where the bevel meets the face.
    const float groove = style.bevel;
    r.Fill(
        cx - hw, cy - hh, cx + hw, cy + hh,
        [&](float x, float y) {
            return std::fabs(RoundBox(x, y, cx, cy, hw - groove, hh - groove, style.radius * 0.6f)) - 0.8f;
        },
        [&](float, float, float) { return Hex(0x3A200E, 0.18f * alpha); });
    return {"block_" + std::to_string(colorId), r.ToBitmap()};
}

// A square board of `cells` slots of `cellUnits`, in a bevelled frame of dark wood.
PaintedSprite Board(const WoodGrain& grain, const std::string& name, int cells, float cellUnits) {
    const float ppu = BOARD_PIXELS_PER_UNIT;
    const float cell = cellUnits * ppu, border = (BOARD_FRAME_UNITS - cellUnits * float(cells)) * 0.5f * ppu;
    const int side = int(std::lround(BOARD_FRAME_UNITS * ppu));
    Raster r(side, side);
    const float half = float(side) * 0.5f;
    BevelStyle frame;
    frame.base = Hex(0x7A4A2A);
    frame.radius = border * 1.1f;
    frame.bevel = border * 0.7f;
    frame.light = 0.35f;
    frame.grainScale = 1.3f;
    frame.grainX = 17.0f;
    BevelBox(r, &grain, half, half, half, half, frame);
    // The well the cells sit in.
    const float well = half - border + 2.0f;
    BevelStyle inner;
    inner.base = Hex(0x4E2E19);
    inner.radius = 6.0f;
    inner.bevel = 5.0f;
    inner.light = 0.5f;
    inner.recessed = true;
    inner.outline = 0.3f;
    BevelBox(r, nullptr, half, half, well, well, inner);
    // Eight cuts of a slot (two tones, four grains), painted once and laid like tiles.
    constexpr int VARIANTS = 8;
    const int slotSize = int(std::ceil(cell)) + 2;
    std::vector<Raster> slots;
    for (int variant = 0; variant < VARIANTS; ++variant) {
        Raster slot(slotSize, slotSize);
        BevelStyle style;
        style.base = variant % 2 == 0 ? Hex(0x93613A) : Hex(0x8A5934);
        style.radius = cell * 0.12f;
        style.bevel = cell * 0.16f;
        style.light = 0.42f;
        style.recessed = true;
        style.outline = 0.2f;
        style.topGlow = 0.0f;
        style.contrast = 0.3f;
        style.grainScale = 1.3f;
        style.vertical = variant % 2 == 1;  // neighbours cross their grain, like parquet
        // Offsets that are not whole ring periods, so no two cuts show the same figure.
        style.grainX = float(variant * 97);
        style.grainY = float(variant * 11);
        const float c = float(slotSize) * 0.5f;
        BevelBox(slot, &grain, c, c, cell * 0.5f - 1.0f, cell * 0.5f - 1.0f, style);
        slots.push_back(std::move(slot));
    }
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const float cx = border + (float(column) + 0.5f) * cell, cy = border + (float(row) + 0.5f) * cell;
            const int variant = ((row + column) % 2) + 2 * ((row * 5 + column * 3) % 4);
            r.Draw(slots[size_t(variant)], int(std::lround(cx - float(slotSize) * 0.5f)),
                   int(std::lround(cy - float(slotSize) * 0.5f)));
        }
    }
    return {name, r.ToBitmap()};
}

PaintedSprite ChallengeCell(const WoodGrain& grain, const std::string& name, Rgba tone, float grainX) {
    const int size = BLOCK_PIXELS;
    Raster r(size, size);
    BevelStyle style;
    style.base = tone;
    style.radius = 6.0f;
    style.bevel = 10.0f;
    style.light = 0.32f;
    style.recessed = true;
    style.outline = 0.2f;
    style.topGlow = 0.0f;
    style.contrast = 0.7f;
    style.grainX = grainX;
    const float h = float(size) * 0.5f;
    BevelBox(r, &grain, h, h, h - 1.0f, h - 1.0f, style);
    return {name, r.ToBitmap()};
}

}  // namespace

Rgba BlockColor(int colorId) {
    return Hex(BLOCK_TINTS[(colorId >= 0 && colorId < 9) ? colorId : 0]);
}

void PaintBlocks(const WoodGrain& grain, SpriteList& out) {
    for (int i = 0; i < 9; ++i) out.push_back(Block(grain, BlockColor(i), i, 1.0f));
    // Where a held piece would land: the slot darkened, the block's shape only hinted.
    PaintedSprite shadow = Block(grain, Hex(0x5A3A22), 0, 0.55f);
    shadow.name = "block_shadow";
    out.push_back(shadow);
}

void PaintBoardTen(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Board(grain, "board_ten", 10, 94.0f));
}

void PaintBoardEight(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Board(grain, "board_eight", 8, 118.0f));
}

void PaintChallenge(const WoodGrain& grain, SpriteList& out) {
    out.push_back(ChallengeCell(grain, "challenge_cell_light", Hex(0x9A6A40), 11.0f));
    out.push_back(ChallengeCell(grain, "challenge_cell_dark", Hex(0x8A5B35), 97.0f));
    // The outline strips around an irregular board: a rounded bar of dark wood, sliced so any
    // length keeps its round ends.
    Raster bar(48, 48);
    BevelStyle style;
    style.base = Hex(0x6A3E22);
    style.radius = 10.0f;
    style.bevel = 7.0f;
    style.light = 0.4f;
    style.grainScale = 1.2f;
    BevelBox(bar, &grain, 24, 24, 23, 23, style);
    out.push_back({"challenge_frame", bar.ToBitmap(), 16.0f, 1.0f});
    // A piece's outline where a hint will put it.
    Raster ghost(BLOCK_PIXELS, BLOCK_PIXELS);
    const float h = float(BLOCK_PIXELS) * 0.5f;
    ghost.Fill(
        0, 0, BLOCK_PIXELS, BLOCK_PIXELS,
        [&](float x, float y) { return std::fabs(RoundBox(x, y, h, h, h - 6, h - 6, 14)) - 3.0f; },
        [](float, float, float) { return Hex(0xFFF1D6, 0.9f); });
    ghost.Fill(
        0, 0, BLOCK_PIXELS, BLOCK_PIXELS,
        [&](float x, float y) { return RoundBox(x, y, h, h, h - 8, h - 8, 12); },
        [](float, float, float) { return Hex(0xFFF1D6, 0.22f); });
    out.push_back({"block_outline", ghost.ToBitmap()});
}

void PaintBoardCells(const WoodGrain& grain, SpriteList& out) {
    // One classic board cell, the same sunk slot as the board picture shows.
    out.push_back(ChallengeCell(grain, "board_cell", Hex(0x86562F), 53.0f));
    // A challenge cell that is part of the picture but not to be filled: a plug of dark walnut.
    Raster plug(BLOCK_PIXELS, BLOCK_PIXELS);
    const float h = float(BLOCK_PIXELS) * 0.5f;
    BevelStyle style;
    style.base = Hex(0x5E3A22);
    style.radius = 10;
    style.bevel = 12;
    style.light = 0.38f;
    style.grainX = 150;
    BevelBox(plug, &grain, h, h, h - 2, h - 2, style);
    out.push_back({"challenge_cell_filled", plug.ToBitmap()});
    // The soft shadow a block casts on what is below it.
    Raster drop(BLOCK_PIXELS, BLOCK_PIXELS);
    BoxShadow(drop, h, h, h - 10, h - 10, 14, 8, Hex(0x1A0C04, 0.8f));
    out.push_back({"block_drop_shadow", drop.ToBitmap()});
}

void PaintTrayTiles(const WoodGrain& grain, SpriteList& out) {
    // In the tray a piece shows as natural wood, one small block a cell with its front edge
    // visible below its top; a row's outer ends are rounder, so each row reads as one piece.
    struct Variant {
        const char* name;
        bool roundLeft, roundRight;
        float grainX;
    } variants[] = {{"tile_left", true, false, 0},
                    {"tile_right", false, true, 70},
                    {"tile_mid", false, false, 140},
                    {"tile_mid_left", true, false, 35},
                    {"tile_mid_right", false, true, 105}};
    const int size = 96;
    const float s = float(size), front = 14.0f;
    for (const Variant& v : variants) {
        Raster r(size, size);
        const float left = v.roundLeft ? 3.0f : 1.0f, right = v.roundRight ? s - 3.0f : s - 1.0f;
        const float cx = (left + right) * 0.5f, hw = (right - left) * 0.5f;
        const float radius = (v.roundLeft || v.roundRight) ? 16.0f : 9.0f;
        BevelStyle edge;
        edge.base = Hex(0x8A5630);
        edge.radius = radius;
        edge.bevel = 5;
        edge.light = 0.25f;
        edge.topGlow = 0.0f;
        edge.grainX = v.grainX;
        BevelBox(r, &grain, cx, s * 0.5f + 1.0f, hw, s * 0.5f - 3.0f, edge);
        BevelStyle top;
        top.base = Hex(0xDDA96C);
        top.radius = radius;
        top.bevel = 10;
        top.light = 0.4f;
        top.topGlow = 0.08f;
        top.grainX = v.grainX + 17.0f;
        top.grainY = 40.0f;
        BevelBox(r, &grain, cx, (s - front) * 0.5f, hw, (s - front) * 0.5f - 3.0f, top);
        out.push_back({v.name, r.ToBitmap()});
    }
    // The shade a row's end casts on the tray beside it: strongest against the tile, gone halfway.
    for (bool left : {true, false}) {
        Raster shadow(size, size);
        shadow.Fill(
            0, 0, s, s, [](float, float) { return -1.0f; },
            [&](float x, float y, float) {
                const float along = left ? (s - x) / s : x / s;
                const float fade = 1.0f - Smooth(0.0f, 0.55f, along);
                const float band = Smooth(s * 0.35f, s * 0.6f, y) * (1.0f - Smooth(s * 0.85f, s, y));
                return Hex(0x1A0C04, 0.35f * fade * band);
            });
        out.push_back({left ? "tile_shadow_left" : "tile_shadow_right", shadow.ToBitmap()});
    }
}

void PaintTray(SpriteList& out) {
    // The slot a waiting piece sits on: a faint sunk tile.
    Raster tile(128, 128);
    BevelStyle style;
    style.base = Hex(0x3B2212, 0.28f);
    style.radius = 22.0f;
    style.bevel = 10.0f;
    style.light = 0.6f;
    style.recessed = true;
    style.outline = 0.0f;
    style.topGlow = 0.0f;
    BevelBox(tile, nullptr, 64, 64, 62, 62, style);
    out.push_back({"tray_tile", tile.ToBitmap(), 40.0f, 1.0f});
    // The tray's side shadows: dark at the edge of the screen, gone towards the middle.
    for (bool left : {true, false}) {
        Raster side(64, 8);
        side.Fill(
            0, 0, 64, 8, [](float, float) { return -1.0f; },
            [&](float x, float, float) {
                const float t = left ? x / 64.0f : 1.0f - x / 64.0f;
                return Hex(0x1A0D05, 0.55f * (1.0f - t) * (1.0f - t));
            });
        out.push_back({left ? "tray_shadow_left" : "tray_shadow_right", side.ToBitmap()});
    }
}

}  // namespace game::art
