/*
 * Shows the coin balance and pays coins for a rewarded video. Show fills in the balance and
 * subscribes to the ad's events, while OnEnable and OnDisable bracket the button wiring and the
 * money listener. A reward only sets isVideoRewarded; the coins are added when the video closes.
 */
#include "ui/ShopDialog.h"

#include <string>

#include "ads/AppRewardAd.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/UserData.h"
#include "ui/DialogUtil.h"

namespace {
constexpr int ANIMATED_COINS = 5;
constexpr float COIN_INTERVAL = 0.1f;
}  // namespace

ShopDialog* ShopDialog::ShowDialog(std::function<void(int)> closeCallBack) {
    return dynamic_cast<ShopDialog*>(
        DialogUtil::ShowDialogWithContext(TEMPLATE, ShopDialogContext(std::move(closeCallBack))));
}

void ShopDialog::OnEnable() {
    wiring.Wire(videoButton, [this] { OnVideoClick(); });
    wiring.Wire(closeButton, [this] { OnCloseButtonPressed(); });
    // The balance is a coin counter like any other: coins earned here show at once.
    moneyListener = UserData::MoneyChengeEvt.Add(
        [this](int money) {
            if (coinText) coinText->text = std::to_string(money);
        },
        this);
}

void ShopDialog::OnDisable() {
    wiring.UnwireAll();
    // Paired with the Add in OnEnable; without it, each new enabling would leave one more listener
    // behind.
    UserData::MoneyChengeEvt.Remove(moneyListener);
    moneyListener = 0;
}

void ShopDialog::Show() {
    Dialog<ShopDialogContext>::Show();
    // The listener reports only changes, so the opening balance has to be read directly.
    if (coinText) coinText->text = std::to_string(UserData::Money());
    InitAdInfo();
}

void ShopDialog::InitAdInfo() {
    AppRewardAd* addCoins = AppRewardAd::AddCoins();
    if (!addCoins) {
        SetVideoReady(false);
        return;
    }
    addCoins->OnVideoLoaded.Add([this] { OnVideoLoaded(); }, this);
    addCoins->OnVideoRewarded.Add([this] { OnVideoRewarded(); }, this);
    addCoins->OnVideoClosed.Add([this] { OnVideoClosed(); }, this);
    // Sets the starting look from the ad's present state; a later load switches it through
    // OnVideoLoaded.
    SetVideoReady(addCoins->IsLoadedWhenShow());
}

void ShopDialog::SetVideoReady(bool ready) {
    if (videoButton) videoButton->interactable = ready;
    if (videoIcon) videoIcon->SetActive(ready);
    if (videoLoading) videoLoading->SetActive(!ready);
}

void ShopDialog::OnVideoClick() {
    AppRewardAd* addCoins = AppRewardAd::AddCoins();
    // Readiness is asked again at the click, since it may have changed since the button was
    // enabled.
    if (addCoins && addCoins->IsLoadedWhenShow()) addCoins->ShowAd();
}

void ShopDialog::OnVideoLoaded() { SetVideoReady(true); }

void ShopDialog::OnVideoRewarded() { isVideoRewarded = true; }

void ShopDialog::OnVideoClosed() {
    if (isVideoRewarded) {
        // Cleared before paying, so one reward pays once and a later video closed without a reward
        // adds nothing.
        isVideoRewarded = false;
        UserData::AddMoney(adFreeCoins);
        return;
    }
    AppRewardAd* addCoins = AppRewardAd::AddCoins();
    if (videoButton) videoButton->interactable = addCoins && addCoins->IsLoadedWhenShow();
}

void ShopDialog::OnCloseButtonPressed() { Close(); }

void ShopDialog::CoinAnim() { DelayCoinAnim(ANIMATED_COINS); }

// Creates one coin per call under the dialog's node and schedules the next. Starting from 5, coins
// appear at about 0.1, 0.2, 0.3, 0.4 and 0.5 seconds, and the call with 0 left ends the chain.
void ShopDialog::DelayCoinAnim(int coinsLeft) {
    if (coinsLeft == 0) return;
    engine::Engine::Get().scheduler().RunAfter(this, COIN_INTERVAL, [this, coinsLeft] {
        engine::Engine::Get().resources().Instantiate("Dialog/CoinPre", node);
        DelayCoinAnim(coinsLeft - 1);
    });
}
