#pragma once

namespace engine {
class Engine;
class Node;
}  // namespace engine

// The builders of the three scenes and of every object template, registered with the engine.
// Each scene's builder lives in its own file; templates are registered beside the scene that
// owns them.
namespace game::scenes {

void RegisterScenes(engine::Engine& engine);

// "Main": the home screen.
void RegisterMainScene(engine::Engine& engine);
// "MainGame": the classic mode.
void RegisterMainGameScene(engine::Engine& engine);
// "Game": the challenge mode.
void RegisterGameScene(engine::Engine& engine);

// A scene's root canvas node named "Canvas", spanning the reference resolution.
engine::Node* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0);

}  // namespace game::scenes
