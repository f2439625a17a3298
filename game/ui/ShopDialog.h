#pragma once

#include <functional>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"
#include "ui/Dialog.h"
#include "ui/ShopDialogContext.h"

// The coin balance and the free-coins item: a rewarded video (placement AddCoins) for 10 coins.
// Opened by the coin buttons and whenever the player lacks coins.
class ShopDialog : public Dialog<ShopDialogContext> {
public:
    static constexpr const char* TEMPLATE = "ShopDialog";
    static constexpr int adFreeCoins = 10;
    static ShopDialog* ShowDialog(std::function<void(int)> closeCallBack = nullptr);

    bool isVideoRewarded = false;
    engine::Ref<engine::Node> adItem;
    engine::Ref<engine::Button> videoButton;
    engine::Ref<engine::Node> videoIcon;     // shown while a video is ready
    engine::Ref<engine::Node> videoLoading;  // shown while none is
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Button> closeButton;

    using Dialog<ShopDialogContext>::Show;
    void Show() override;
    void OnEnable() override;
    void OnDisable() override;

    // The video button.
    void OnVideoClick();
    // The close button.
    void OnCloseButtonPressed();
    // Five coins fly from the dialog to the coin counter.
    void CoinAnim();

protected:
    engine::Button* BackKeyButton() const override { return closeButton.Get(); }

private:
    void InitAdInfo();
    void OnVideoLoaded();
    void OnVideoRewarded();
    void OnVideoClosed();
    void SetVideoReady(bool ready);
    void DelayCoinAnim(int coinsLeft);
    ButtonWiring wiring;
    int moneyListener = 0;
};
