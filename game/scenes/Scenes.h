#pragma once

namespace engine {
class Engine;
}

// The builders of the three scenes and of every object template, registered with the engine.
namespace game::scenes {

void RegisterScenes(engine::Engine& engine);

}  // namespace game::scenes
