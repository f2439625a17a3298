#pragma once

#include <cstdint>

// Which mode a shared dialog serves.
enum class GameType : int32_t { MainGame = 0, Challenge = 1 };
