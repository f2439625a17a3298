#include "engine/Engine.h"
#include "scenes/Scenes.h"

namespace game::scenes {

void RegisterGameScene(engine::Engine& engine) {
    engine.RegisterScene("Game", [] { MakeCanvas(); });
}

}  // namespace game::scenes
