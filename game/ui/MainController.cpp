/*
 * Runs the home screen on top of the settings store. Awake prepares the stored state, OnEnable
 * wires the buttons and the coin listener, and Start animates the challenge bar from that state.
 * Play and PlayChallenge leave for their scenes; the latter first checks the lock and the daily
 * limit, then notes the current count in GameController. On the return home, ChallengeStarShow
 * uses that note as the bar's starting point.
 */
#include "ui/MainController.h"

#include <string>

#include "Core/Reg.h"
#include "ads/AdMediation.h"
#include "audio/SoundHelper.h"
#include "engine/Engine.h"
#include "pieces/ObjectPool.h"
#include "platform/IPlatformAPI.h"
#include "storage/SettingsKeys.h"
#include "storage/UserData.h"
#include "ui/DialogBlock.h"
#include "ui/GameController.h"
#include "ui/LoadSceneUtil.h"
#include "ui/SettingDialog.h"
#include "ui/ShopDialog.h"

namespace {

engine::Ref<MainController> instance;

engine::SettingsStore& Store() { return engine::Engine::Get().settings(); }

}  // namespace

MainController* MainController::Instance() { return instance.Get(); }

void MainController::Awake() {
    instance = this;
    Core::Reg::PlatformAPI().Initialize();
    Core::Reg::PlatformAPI().HidePlatformSplash();
    UpdateCoin(UserData::Money());
    ObjectPool::Instance()->ClearPool();
    // Defaults come before the day check: on a first run this stores today's date, so CheckNewDay
    // then finds nothing to turn over.
    InitFirstGame();
    CheckNewDay();
}

void MainController::InitFirstGame() {
    engine::SettingsStore& store = Store();
    // A missing flag reads as 1, so an empty store counts as a first run.
    if (store.GetInt(SettingsKeys::IS_FIRST_GAME, 1) != 1) return;
    const engine::Date today = engine::Engine::Get().LocalDate();
    // Only what is absent: a flag lost with part of a damaged file must not reset its neighbours.
    auto byDefault = [&store](const char* key, int value) {
        if (!store.HasKey(key)) store.SetInt(key, value);
    };
    byDefault(SettingsKeys::PLAY_LEVEL_ID, 1);
    byDefault(SettingsKeys::NEXT_LEVEL_ID, 1);
    byDefault(SettingsKeys::HINT_COUNT, 3);
    byDefault(SettingsKeys::HIGHER_SCORE, 0);
    byDefault(SettingsKeys::NEED_GUIDE, 1);
    byDefault(SettingsKeys::GAME_TIME, 0);
    byDefault(SettingsKeys::LOCK_CHALLENGE, 1);
    byDefault(SettingsKeys::CHALLENGE_COUNT, 0);
    byDefault(SettingsKeys::YEAR, today.year);
    byDefault(SettingsKeys::MONTH, today.month);
    byDefault(SettingsKeys::DAY, today.day);
    // Last, so that an interrupted first run writes the defaults again.
    store.SetInt(SettingsKeys::IS_FIRST_GAME, 0);
}

// Starts a new challenge day when the stored date differs from today in any part, which includes a
// clock set back. With NEXT_LEVEL_ID at 7, for example, PLAY_LEVEL_ID becomes 7 and the day's
// count returns to 0.
void MainController::CheckNewDay() {
    engine::SettingsStore& store = Store();
    const engine::Date today = engine::Engine::Get().LocalDate();
    // A missing part falls back to today's value and so never triggers a turnover by itself.
    const bool sameDay = store.GetInt(SettingsKeys::YEAR, today.year) == today.year &&
                         store.GetInt(SettingsKeys::MONTH, today.month) == today.month &&
                         store.GetInt(SettingsKeys::DAY, today.day) == today.day;
    if (sameDay) return;
    store.SetInt(SettingsKeys::PLAY_LEVEL_ID, store.GetInt(SettingsKeys::NEXT_LEVEL_ID, 1));
    store.SetInt(SettingsKeys::CHALLENGE_COUNT, 0);
    store.SetInt(SettingsKeys::YEAR, today.year);
    store.SetInt(SettingsKeys::MONTH, today.month);
    store.SetInt(SettingsKeys::DAY, today.day);
}

void MainController::OnEnable() {
    wiring.Wire(startButton, [this] { Play(); });
    wiring.Wire(challengeButton, [this] { PlayChallenge(); });
    wiring.Wire(coinBtn, [this] { OnShopClick(); });
    wiring.Wire(settingBtn, [this] { OnSettingClick(); });
    // The returned id is kept because OnDisable needs it to remove this listener.
    moneyListener = UserData::MoneyChengeEvt.Add([this](int val) { UpdateCoin(val); }, this);
}

void MainController::OnDisable() {
    wiring.UnwireAll();
    UserData::MoneyChengeEvt.Remove(moneyListener);
    moneyListener = 0;
}

void MainController::Start() {
    // A missing key reads as locked; while locked, the bar is not touched.
    if (Store().GetInt(SettingsKeys::LOCK_CHALLENGE, 1) != 1) ChallengeStarShow();
    SoundHelper::PlayBackgroundMusic("campaign", false);
}

void MainController::OnDestroy() {
    if (instance == this) instance.Reset();
}

void MainController::UpdateCoin(int val) {
    if (coinText) coinText->text = std::to_string(val);
}

void MainController::OnSettingClick() { SettingDialog::ShowDialog(); }

void MainController::OnShopClick() { ShopDialog::ShowDialog(nullptr); }

void MainController::Play() {
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    LoadSceneUtil::LoadScene("MainGame");
}

void MainController::PlayChallenge() {
    engine::SettingsStore& store = Store();
    // The advertising test mode lets testers into the challenge whatever the day's progress.
    if (!AdMediation::IsTestModeOn()) {
        if (store.GetInt(SettingsKeys::LOCK_CHALLENGE, 1) == 1) {
            DialogBlock::CreateDialog("LockChallengeDialog");
            return;
        }
        // Counts 0 to 4 let the player in and 5 stops them, although the bar is already full at 3.
        if (store.GetInt(SettingsKeys::CHALLENGE_COUNT, 0) >= MAX_CHALLENGES_PER_DAY) {
            DialogBlock::CreateDialog("CompleteChallengeDialog");
            return;
        }
    }
    AdMediation::HideBanner();
    GameController* progress = GameController::Instance();
    const int count = store.GetInt(SettingsKeys::CHALLENGE_COUNT, 0);
    // Both ends start at the present count, so a visit without a win leaves the bar with nothing
    // to grow.
    if (progress) progress->endChallengeStars = progress->startChallengeStars = count;
    LoadSceneUtil::LoadScene("Game");
}

// Sets the bar to the count noted on entry and spreads the difference over STAR_STEPS equal steps.
// With start 1 and count 2 the bar begins at 1/3, each of the 20 steps adds 1/60, and it ends at
// 2/3 after about 1.6 seconds. If the count was reset meanwhile, the step is negative and the bar
// shrinks.
void MainController::ChallengeStarShow() {
    const int count = Store().GetInt(SettingsKeys::CHALLENGE_COUNT, 0);
    GameController* progress = GameController::Instance();
    const int start = progress ? progress->startChallengeStars : 0;
    const float shown = float(LEVELS_PER_DAY_SHOWN);
    if (challengeSlider) challengeSlider->SetValue(float(start) / shown);
    ChallengeStarStep(STAR_STEPS, float(count - start) / float(STAR_STEPS) / shown);
}

// Adds one step, then schedules itself with one fewer left; the first step happens at once, the
// others 0.08 seconds apart.
void MainController::ChallengeStarStep(int stepsLeft, float step) {
    if (stepsLeft == 0) {
        // The last call sets the exact value from the store, which removes the rounding error of
        // the added steps. Clearing both counts afterwards marks the progress as shown.
        const int count = Store().GetInt(SettingsKeys::CHALLENGE_COUNT, 0);
        if (challengeSlider) challengeSlider->SetValue(float(count) / float(LEVELS_PER_DAY_SHOWN));
        if (GameController* progress = GameController::Instance())
            progress->startChallengeStars = progress->endChallengeStars = 0;
        return;
    }
    if (challengeSlider) challengeSlider->SetValue(challengeSlider->Value() + step);
    engine::Engine::Get().scheduler().RunAfter(this, STAR_STEP_SECONDS,
                                               [this, stepsLeft, step] { ChallengeStarStep(stepsLeft - 1, step); });
}
