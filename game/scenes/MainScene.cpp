#include "engine/Engine.h"
#include "scenes/Scenes.h"

namespace game::scenes {

void RegisterMainScene(engine::Engine& engine) {
    engine.RegisterScene("Main", [] { MakeCanvas(); });
}

}  // namespace game::scenes
