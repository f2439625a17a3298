#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/LoseDialogContext.h"

// The end of a classic game: the score, a new game or the way home, each after an interstitial.
// Opened by the classic game's end (MainGameController, MainGameUIController).
class LoseDialog : public Dialog<LoseDialogContext> {
public:
    static constexpr const char* TEMPLATE = "LoseDialog";
    static LoseDialog* ShowDialog(int score);

    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> scoreText;

    using Dialog<LoseDialogContext>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void GoHome();
    void Retry();
    ButtonWiring wiring;
};
