#include "ui/WinDialog.h"

#include <string>

#include "ads/AdMediation.h"
#include "audio/SoundHelper.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "platform/APIUtils.h"
#include "storage/SettingsKeys.h"
#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"

namespace {
constexpr int AWARD_COINS = 5;
constexpr float COIN_INTERVAL = 0.1f;
// From the third win of a day on, "next" goes home.
constexpr int LAST_NEXT_COUNT = 3;
}  // namespace

WinDialog* WinDialog::ShowDialog(int money) {
    return dynamic_cast<WinDialog*>(DialogUtil::ShowDialogWithContext(TEMPLATE, WinDialogContext(money)));
}

void WinDialog::Awake() { coinPre = "Dialog/CoinPre"; }

void WinDialog::OnEnable() {
    wiring.Wire(nextButton, [this] { Next(); });
    wiring.Wire(homeButton, [this] { Back(); });
    wiring.Wire(closeButton, [this] { Back(); });
    OnOpen();
    SoundHelper::PlaySound("victory");
}

void WinDialog::OnDisable() { wiring.UnwireAll(); }

void WinDialog::OnOpen() {
    DelayCoinAnim(AWARD_COINS);
    // The fixed level award: the context is not attached yet when the dialog becomes active.
    if (coinCountText) coinCountText->text = "+" + std::to_string(GameDefine::WIN_AWARD);
}

void WinDialog::DelayCoinAnim(int coinsLeft) {
    if (coinsLeft == 0) return;
    engine::Engine::Get().scheduler().RunAfter(this, COIN_INTERVAL, [this, coinsLeft] {
        engine::Engine::Get().resources().Instantiate(coinPre, node);
        DelayCoinAnim(coinsLeft - 1);
    });
}

void WinDialog::Back() {
    AdMediation::ShowInterstitial([] { LoadSceneUtil::LoadScene("Main"); });
}

void WinDialog::Next() {
    const engine::SettingsStore& store = engine::Engine::Get().settings();
    if (store.GetInt(SettingsKeys::LOCK_CHALLENGE, 1) == 1 ||
        store.GetInt(SettingsKeys::CHALLENGE_COUNT, 0) >= LAST_NEXT_COUNT) {
        Back();
        return;
    }
    AdMediation::ShowInterstitial([] { LoadSceneUtil::LoadScene("Game"); });
}

void WinDialog::OnClickRate() { APIUtils::RateApp(); }
