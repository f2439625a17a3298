#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"

// The challenge tutorial level done: on to the first real level, or home. No coins, no adverts.
// Opened by LevelController when the tutorial's last piece is fitted.
class WinGuideDialog : public Dialog<> {
public:
    static constexpr const char* TEMPLATE = "WinGuideDialog";
    static WinGuideDialog* ShowDialog();

    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void Next();
    void Back();
    ButtonWiring wiring;
};
