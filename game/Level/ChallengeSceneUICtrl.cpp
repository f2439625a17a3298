#include "Level/ChallengeSceneUICtrl.h"

#include <string>

#include "Level/LevelController.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/UserData.h"
#include "ui/LoadSceneUtil.h"
#include "ui/ShopDialog.h"
#include "ui/TipPanel.h"

namespace Level {

void ChallengeSceneUICtrl::Start() {
    moneyListener = UserData::MoneyChengeEvt.Add([this](int val) { UpdateCoinText(val); }, this);
    wiring.Wire(backBtn, [this] { OnBackBtnClick(); });
    wiring.Wire(coinBtn, [this] { OnShopClick(); });
    wiring.Wire(hintBtn, [this] { OnHintClick(); });
    UpdateCoinText(UserData::Money());
}

void ChallengeSceneUICtrl::OnDestroy() {
    UserData::MoneyChengeEvt.Remove(moneyListener);
    wiring.UnwireAll();
}

void ChallengeSceneUICtrl::UpdateCoinText(int val) {
    if (engine::Text* text = coinText.Get()) text->text = std::to_string(val);
    // Coins alone never take the button away; only having nothing left to hint does.
    if (val >= GameDefine::HINT_EXPEND && canHint) {
        if (engine::Button* button = hintBtn.Get()) button->interactable = true;
    }
}

void ChallengeSceneUICtrl::SetHintBtnInteractable(bool b) {
    if (engine::Button* button = hintBtn.Get()) button->interactable = b;
    canHint = b;
}

void ChallengeSceneUICtrl::OnShopClick() {
    ShopDialog::ShowDialog();
}

void ChallengeSceneUICtrl::OnHintClick() {
    if (UserData::Money() >= GameDefine::HINT_EXPEND) {
        LevelController* controller = LevelController::Instance();
        if (!controller) return;
        // A paid hint is confirmed first, unless the player chose not to be asked; the panel's OK
        // buys it. The tutorial's hints are free, so nothing is asked there.
        const bool ask = !controller->isGuideState &&
                         engine::Engine::Get().settings().GetInt(GameDefine::CHALLENGE_GAME_RESET_TIP, 0) != 1;
        if (ask && TipPanel::ShowPanel(GameType::Challenge)) return;
        controller->Hint();
        return;
    }
    engine::log::Info("money not enough");
    ShopDialog::ShowDialog();
}

void ChallengeSceneUICtrl::OnBackBtnClick() {
    LoadSceneUtil::LoadScene("Main");
}

}  // namespace Level
