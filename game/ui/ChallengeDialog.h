#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/BackKey.h"

// The home screen's panels for a challenge that cannot be entered ("LockChallengeDialog",
// "CompleteChallengeDialog"): the best classic score and one button that dismisses the panel.
// Made by DialogBlock for MainController::PlayChallenge.
class ChallengeDialog : public engine::Component, public IBackKeyTarget {
public:
    static constexpr float SCALE_SECONDS = 0.2f;

    engine::Ref<engine::Button> btn;
    engine::Ref<engine::Image> frame;  // the part that scales in and out
    engine::Ref<engine::Text> scoreText;

    void OnEnable() override;
    void Start() override;
    // The panel's one button dismisses it; so does the back key.
    engine::Button* BackKeyButton() override { return btn.Get(); }

private:
    void OnBtnClick();
    bool closing = false;
};
