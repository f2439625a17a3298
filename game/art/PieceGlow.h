#pragma once

#include <memory>
#include <vector>

#include "engine/Bitmap.h"

namespace game::art {

// The warm glow that marks a waiting piece in the tray: a bright rim hugging its cells and a soft
// golden halo around them, one pixel a layout unit. `shape` lists the rows from the top, 1 for a
// cell; cell centres lie `cell` units apart and the halo reaches `margin` units out. The picture
// is centred on the shape. Painted when a piece is marked, as shapes are many and marks few.
std::shared_ptr<engine::Bitmap> PaintPieceGlow(const std::vector<std::vector<int>>& shape, float cell, float margin);

}  // namespace game::art
