/*
 * Passes the engine to each of the three scene registration functions in turn.
 */
#include "scenes/Scenes.h"

#include "engine/Engine.h"

namespace game::scenes {

void RegisterScenes(engine::Engine& engine) {
    RegisterMainScene(engine);
    RegisterMainGameScene(engine);
    RegisterGameScene(engine);
}

}  // namespace game::scenes
