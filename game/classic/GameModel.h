#pragma once

#include <cstdint>

// The size of the classic board: 10 by 10 unless the remote test configuration asks for 8 by 8.
// Chosen by the classic controller when its screen is made; the saved games are kept per size.
enum class GameModel : int32_t { Ten = 1, Eight = 2 };
