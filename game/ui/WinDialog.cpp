#include "ui/WinDialog.h"

#include <string>

#include "ads/AdMediation.h"
#include "audio/SoundHelper.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Tweens.h"
#include "pieces/SpritesVars.h"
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
    LightStars();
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

// The stars wait for the panel to slide in, then light left to right, each with a little pop.
void WinDialog::LightStars() {
    for (size_t i = 0; i < stars.size(); ++i) {
        const engine::Ref<engine::Image> star = stars[i];
        engine::Engine::Get().scheduler().RunAfter(this, FIRST_STAR_SECONDS + float(i) * STAR_INTERVAL,
                                                   [this, star] { LightStar(star.Get()); });
    }
}

void WinDialog::LightStar(engine::Image* star) {
    if (!star) return;
    constexpr float POP_SCALE = 1.35f;
    constexpr float POP_SECONDS = 0.3f;
    star->sprite = SpritesVars::Instance()->Get(LIT_STAR_SPRITE);
    // Until the gold star is painted, the outline glyph in gold still reads as earned.
    star->color = star->sprite ? engine::Color::White() : engine::Color::Hex(0xF2C230);
    star->node->localScale = {POP_SCALE, POP_SCALE, 1.0f};
    engine::tween::ScaleTo(star->node, 1.0f, POP_SECONDS)->SetEase(engine::Ease::OutBack);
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
