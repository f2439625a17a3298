#pragma once

#include <cstdint>

// A classic game is playing (None) or has ended and waits for a continue or a new game (Fail).
// Kept by the classic controller; it decides whether the background writes or clears the save.
enum class GameState : int32_t { None = 0, Fail = 1 };
