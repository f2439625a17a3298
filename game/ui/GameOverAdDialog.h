#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/GameOverAdDialogContext.h"

// The offer to continue a lost classic game by watching a rewarded video (placement BackLife).
// Opened by the classic game's end, once per game.
class GameOverAdDialog : public Dialog<GameOverAdDialogContext> {
public:
    static constexpr const char* TEMPLATE = "GameOverAdDialog";
    static GameOverAdDialog* ShowDialog(std::function<void()> closeCallBack, std::function<void()> backLifeCallBack);

    engine::Ref<engine::Button> watchButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Node> videoLoading;  // shown while no video is ready
    bool isVideoRewarded = false;

    using Dialog<GameOverAdDialogContext>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    engine::Button* BackKeyButton() const override { return backButton.Get(); }

private:
    void InitAdInfo();
    void OnVideoClick();
    void OnVideoLoaded();
    void OnVideoRewarded();
    void OnVideoClosed();
    // The decline: an interstitial, then the close with the context's closeCallBack.
    void CloseDialog();
    void ShowWatchButton(bool ready);
    ButtonWiring wiring;
};
