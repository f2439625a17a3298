#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/WinDialogContext.h"

// A challenge level won: the coin award with five flying coins, then the next level or home,
// each after an interstitial. Opened by LevelController::DoneLevel.
class WinDialog : public Dialog<WinDialogContext> {
public:
    static constexpr const char* TEMPLATE = "WinDialog";
    static WinDialog* ShowDialog(int money);

    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> coinCountText;
    std::string coinPre;  // template path of one flying coin
    // Set in the template, left to right: dark until the opening lights them one after another.
    std::vector<engine::Ref<engine::Image>> stars;

    static constexpr float FIRST_STAR_SECONDS = 0.35f;
    static constexpr float STAR_INTERVAL = 0.25f;
    static constexpr const char* LIT_STAR_SPRITE = "star_gold";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The rate control.
    void OnClickRate();

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void OnOpen();
    void DelayCoinAnim(int coinsLeft);
    void LightStars();
    void LightStar(engine::Image* star);
    void Back();
    void Next();
    ButtonWiring wiring;
};
