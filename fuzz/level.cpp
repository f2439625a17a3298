// A challenge level file (assets/Levels/level_<id>) through the level reader and the check the
// level controller runs before it builds a board from it.
#include "FuzzSupport.h"
#include "Level/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto level = Level::Level::FromJson(fuzz::Text(data, size));
    if (!level) return 0;
    if (!level->Problem().empty()) return 0;
    fuzz::Require(level->Rows() > 0 && level->Columns() > 0 && level->PieceCount() > 0, "a sound level has a board and pieces");
    for (const auto& row : level->allWoodPosition) fuzz::Require(int(row.size()) == level->Columns(), "rows alike");
    for (const auto& row : level->allWidget) fuzz::Require(int(row.size()) == level->PieceCount(), "piece rows alike");
    return 0;
}
