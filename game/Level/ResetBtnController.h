#pragma once

#include <vector>

#include "Core/SceneSingleton.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace Level {

namespace Scene {
class Widget;
}

// The challenge screen's reset button: every piece fitted since the last reset flies back to the
// tray, free of charge. LevelController reports each fitted piece; the button's click runs it.
class ResetBtnController : public Core::SceneSingleton<ResetBtnController> {
  public:
    engine::Ref<engine::Button> resetBtn;
    std::vector<engine::Ref<Scene::Widget>> onGridWidgetList;

    void Start() override;
    void OnDestroy() override;
    void AddGridWidgetList(Scene::Widget* widget);
    void OnResetClick();
    void ClearList() { onGridWidgetList.clear(); }

  private:
    engine::Listeners::Id clickId = 0;
};

}  // namespace Level
