#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"

// The classic game's pause: continue, a new game, home (saving the game), the music and sound
// switches and the rate control. Opened by the classic screen's pause button.
class PauseDialog : public Dialog<> {
public:
    static constexpr const char* TEMPLATE = "PauseDialog";
    static PauseDialog* ShowDialog();

    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Image> musicImage;
    engine::Ref<engine::Image> soundImage;
    int musicState = 0;  // copy of "MusicState": 0 on, 1 off
    int soundState = 0;  // copy of "ShoundState": 0 on, 1 off

    using Dialog<>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;
    // The rate control.
    void OnClickRate();

protected:
    engine::Button* BackKeyButton() const override { return backButton.Get(); }

private:
    void GoHome();
    void Retry();
    void Continue();
    void InitSetting();
    void UpdateSprite();
    void MusicOnClick();
    void SoundOnClick();
    ButtonWiring wiring;
};
