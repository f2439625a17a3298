#include "scenes/Scenes.h"

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace game::scenes {

namespace {

engine::Node* MakeCanvas(engine::Engine& e) {
    engine::Node* canvas = e.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    return canvas;
}

}  // namespace

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene("Main", [&engine] { MakeCanvas(engine); });
    engine.RegisterScene("MainGame", [&engine] { MakeCanvas(engine); });
    engine.RegisterScene("Game", [&engine] { MakeCanvas(engine); });
}

}  // namespace game::scenes
