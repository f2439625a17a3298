#pragma once

#include <functional>
#include <string>
#include <vector>

#include "art/Raster.h"
#include "art/WoodGrain.h"
#include "engine/Bitmap.h"

// The painters of the wooden look, one function a sprite family; art::PaintAll runs them at
// start-up and registers what they return by name.
namespace game::art {

struct PaintedSprite {
    std::string name;
    std::shared_ptr<engine::Bitmap> bitmap;
    float border = 0.0f;         // nine-slice border in bitmap pixels on every side (0: stretched)
    float pixelsPerUnit = 1.0f;  // bitmap pixels per layout unit of a sliced border
};
using SpriteList = std::vector<PaintedSprite>;

// The block tint of each colour group 0..8.
Rgba BlockColor(int colorId);

// Blocks, board backgrounds, challenge cells and frames, tray tiles and shadows.
void PaintBlocks(const WoodGrain& grain, SpriteList& out);
void PaintBoardTen(const WoodGrain& grain, SpriteList& out);
void PaintBoardEight(const WoodGrain& grain, SpriteList& out);
void PaintChallenge(const WoodGrain& grain, SpriteList& out);
void PaintTray(SpriteList& out);
void PaintBoardCells(const WoodGrain& grain, SpriteList& out);
void PaintTrayTiles(const WoodGrain& grain, SpriteList& out);
// The screen background and the curtain; dialog panels and banners; buttons and bars.
void PaintBackground(const WoodGrain& grain, SpriteList& out);
void PaintCurtain(const WoodGrain& grain, SpriteList& out);
void PaintPanels(const WoodGrain& grain, SpriteList& out);
void PaintButtons(const WoodGrain& grain, SpriteList& out);
// The coin, the trophy, the tutorial's press marker and the app icon; the glyphs on buttons.
void PaintEmblems(const WoodGrain& grain, SpriteList& out);
// The glyph icons (switches on and off, actions, states), dealt into `parts` shares so several
// threads can paint them: this paints share `part`.
void PaintIcons(int part, int parts, SpriteList& out);
// The tutorial hand, open and pressing.
void PaintHand(SpriteList& out);
// The application's icon, `size` pixels square (the window's icon, and tools/icons for the
// desktop and the web). Maskable: the wood runs to every edge and the picture keeps within the
// middle 80% circle, for launchers that cut their own shape.
std::shared_ptr<engine::Bitmap> PaintAppIcon(const WoodGrain& grain, int size, bool maskable = false);

}  // namespace game::art
