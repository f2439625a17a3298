#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"

// The music and sound switches of the home screen. Opened by the home screen's settings button.
// The switches are stored inverted: 0 on, 1 off.
class SettingDialog : public Dialog<> {
public:
    static constexpr const char* TEMPLATE = "SettingDialog";
    static SettingDialog* ShowDialog();

    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Image> musicImage;
    engine::Ref<engine::Image> soundImage;
    int musicState = 0;
    int soundState = 0;

    using Dialog<>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return backButton.Get(); }

private:
    void Back();
    void InitSetting();
    void UpdateSprite();
    void MusicOnClick();
    void SoundOnClick();
    ButtonWiring wiring;
};
