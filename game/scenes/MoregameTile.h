#pragma once

namespace engine {
class Resources;
}

namespace game::scenes {

// The promotion tile's template "Norvale/MoregameItemSmall": a square icon on a wooden plate; the
// icon is also the tile's button and carries a small close button on its corner. Registered from
// game::RegisterGame.
void RegisterMoregameTile(engine::Resources& resources);

}  // namespace game::scenes
