#pragma once

#include <string>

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

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The rate control.
    void OnClickRate();

private:
    void OnOpen();
    void DelayCoinAnim(int coinsLeft);
    void Back();
    void Next();
    ButtonWiring wiring;
};
