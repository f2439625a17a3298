#pragma once

#include <cstdint>

// Which mode a shared dialog serves.
// Passed by the classic and challenge screens to the dialogs they open.
enum class GameType : int32_t { MainGame = 0, Challenge = 1 };
