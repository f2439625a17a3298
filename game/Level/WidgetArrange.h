#pragma once

#include <vector>

#include "Core/SceneSingleton.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

namespace Level {

namespace Scene {
class Widget;
}

// Lays the level's pieces out in the tray under the board: four columns, the first four pieces
// in the lower row and the rest above them. LevelController adds the pieces, then arranges once.
class WidgetArrange : public Core::SceneSingleton<WidgetArrange> {
  public:
    static constexpr int COLUMNS = 4;
    static constexpr float LOWER_ROW_BASE = -170.0f;
    static constexpr float UPPER_ROW_BASE = 130.0f;
    static constexpr float RISE_PER_BLOCK = 30.0f;

    std::vector<engine::Ref<Scene::Widget>> widgetsList;  // the level's pieces in file order
    engine::Ref<engine::Node> parentRect;                 // set in the scene: the tray

    void AddWidgetList(Scene::Widget* widget);
    void ClearWidgetList() { widgetsList.clear(); }
    void Arrange();
};

}  // namespace Level
