#pragma once

#include <cstdint>

// Where a new piece is shown: the classic tray slots 0, 1, 2 are Left, Mid, Right (slot + 1);
// None is a piece standing on the board itself (tutorial ghosts, challenge hints).
enum class WidgetLocationType : int32_t { None = 0, Left = 1, Mid = 2, Right = 3 };
