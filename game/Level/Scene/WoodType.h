#pragma once

#include <cstdint>

namespace Level::Scene {

// The state of one board cell, shared by both modes; the numbers are written to saved games.
// Only Empty accepts a block; Block and Out are the fixed cells of challenge boards.
enum class WoodType : int32_t { Empty = 0, Full = 1, Block = 2, Out = 3 };

}  // namespace Level::Scene
