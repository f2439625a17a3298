#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"

// Put beside a Button: every click plays the "Click" sound effect. Scene and dialog templates
// add it to their buttons.
class ClickSound : public engine::Component {
  public:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Ref<engine::Button> button;
    engine::Listeners::Id listener = 0;
};
