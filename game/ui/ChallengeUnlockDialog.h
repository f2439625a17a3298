#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/LoseDialogContext.h"

// The news that the challenge mode is open, with the score that opened it; both buttons go home.
// Opened by the classic game's end instead of the lose dialog.
class ChallengeUnlockDialog : public Dialog<LoseDialogContext> {
public:
    static constexpr const char* TEMPLATE = "ChallengeUnlockDialog";
    static ChallengeUnlockDialog* ShowDialog(int score);

    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> closeButton;

    using Dialog<LoseDialogContext>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void GoHome();
    ButtonWiring wiring;
};
