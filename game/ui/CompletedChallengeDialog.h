#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/WinDialogContext.h"

// The day's third challenge level won: the award with a shower of coins; both buttons go home.
// Opened by LevelController::DoneLevel instead of the win dialog.
class CompletedChallengeDialog : public Dialog<WinDialogContext> {
public:
    static constexpr const char* TEMPLATE = "CompletedChallengeDialog";
    static CompletedChallengeDialog* ShowDialog(int money);

    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> coinCountText;
    engine::Ref<engine::Text> messageText;  // what is left to play today
    std::string coinPre;  // template path of one flying coin

    using Dialog<WinDialogContext>::Show;
    void Show() override;
    // The day's news after count wins: the puzzles still open today, or none.
    static std::string Message(int count);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void Back();
    void CoinShower(int coinsLeft);
    ButtonWiring wiring;
};
