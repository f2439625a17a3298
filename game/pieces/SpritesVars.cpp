#include "pieces/SpritesVars.h"

#include <memory>

#include "engine/Engine.h"

namespace {
std::unique_ptr<SpritesVars> instance;
constexpr int COLOR_GROUPS = 9;
// Challenge boards are at most nine cells wide and a dozen high; row * 8 + column stays below this.
constexpr int CHALLENGE_CELL_ENTRIES = 128;
}  // namespace

SpritesVars::SpritesVars() {
    for (int i = 0; i < COLOR_GROUPS; ++i) woodySprites.push_back(BlockSpriteName(i));
    for (int k = 0; k < CHALLENGE_CELL_ENTRIES; ++k) {
        // Neighbouring cells alternate between two tones of the same wood, like inlaid squares.
        const bool dark = ((k / 8) + (k % 8)) % 2 == 1;
        allWoodSprite.push_back(dark ? "challenge_cell_dark" : "challenge_cell_light");
    }
}

SpritesVars* SpritesVars::Instance() {
    if (!instance) instance.reset(new SpritesVars());
    return instance.get();
}

void SpritesVars::ResetInstance() { instance.reset(); }

engine::SpritePtr SpritesVars::Get(const std::string& name) const {
    if (!engine::Engine::Exists()) return nullptr;
    return engine::Engine::Get().resources().GetSprite(name);
}

std::string SpritesVars::BlockSpriteName(int colorId) {
    if (colorId < 0 || colorId >= COLOR_GROUPS) colorId = 0;
    return "block_" + std::to_string(colorId);
}
