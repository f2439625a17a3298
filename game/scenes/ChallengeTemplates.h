#pragma once

namespace engine {
class Resources;
}

// The object templates of the challenge screen: the challenge piece, the three cells, the outline pieces, the
// tutorial hand and the panel shown when a level cannot be loaded. Registered with the scene "Game".
namespace game::scenes {

inline constexpr const char* CHALLENGE_WOOD = "Challenge/Wood";
inline constexpr const char* CHALLENGE_WOOD_BLOCK = "Challenge/WoodBlock";
inline constexpr const char* CHALLENGE_WOOD_OUT = "Challenge/WoodOut";

void RegisterChallengeTemplates(engine::Resources& resources);

}  // namespace game::scenes
