/*
 * Creates a named node through the engine, gives it a canvas with the requested sorting order and
 * returns it.
 */
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"

namespace game::scenes {

engine::Node* MakeCanvas(const char* name, int sortingOrder) {
    engine::Node* canvas = engine::Engine::Get().CreateNode(name);
    canvas->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return canvas;
}

}  // namespace game::scenes
