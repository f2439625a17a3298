#include "engine/Engine.h"
#include "scenes/Scenes.h"

namespace game::scenes {

void RegisterMainGameScene(engine::Engine& engine) {
    engine.RegisterScene("MainGame", [] { MakeCanvas(); });
}

}  // namespace game::scenes
