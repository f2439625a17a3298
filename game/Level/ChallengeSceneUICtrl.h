#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/BackKey.h"
#include "ui/ButtonWiring.h"

namespace Level {

// The challenge screen's controls on the node "Canvas": the coin counter, back, shop and hint
// buttons, and the rule that keeps the hint button clickable. Built with the scene "Game".
class ChallengeSceneUICtrl : public engine::Component, public IBackKeyTarget {
  public:
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Button> backBtn;
    engine::Ref<engine::Button> hintBtn;
    bool canHint = true;  // false once every piece has been hinted
    engine::Ref<engine::Button> coinBtn;

    void Start() override;
    void OnDestroy() override;

    void UpdateCoinText(int val);
    void SetHintBtnInteractable(bool b);
    void OnShopClick();
    void OnHintClick();
    void OnBackBtnClick();
    // With nothing open, the back key leaves as the back button does.
    engine::Button* BackKeyButton() override { return backBtn.Get(); }

  private:
    ButtonWiring wiring;
    int moneyListener = 0;
};

}  // namespace Level
