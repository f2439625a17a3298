/*
 * Drives a launched game through automation commands, direct calls into the ad and sound layers,
 * and button clicks, then reads the outcome from JSON snapshots. Each test launches first. A
 * snapshot holds the values of one moment, so the tests take a new one after a change instead of
 * reusing the old.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdMediation.h"
#include "audio/SoundHelper.h"
#include "support/GameFixture.h"

namespace {

using AdsAutomation = GameFixture;

TEST_F(AdsAutomation, FreshRunHasBothAdvertsLoadedAndNoneShowing) {
    Launch();
    const auto ads = State()["ads"];
    EXPECT_EQ(ads["showing"], nullptr);
    EXPECT_EQ(ads["banner"], false);
    EXPECT_EQ(ads["rewardedReady"], true);
    EXPECT_EQ(ads["interstitialReady"], true);
}

TEST_F(AdsAutomation, InventoryCommandChangesWhatIsReadyFromNowOn) {
    Launch();
    Cmd({{"cmd", "ads"}, {"rewarded", "none"}});
    auto ads = State()["ads"];
    EXPECT_EQ(ads["rewardedReady"], false);
    // The command named just the rewarded kind, so the interstitial keeps the stock it had at
    // launch.
    EXPECT_EQ(ads["interstitialReady"], true);
    Step(20);  // the adapter's retries find nothing either
    EXPECT_EQ(State()["ads"]["rewardedReady"], false);
    Cmd({{"cmd", "ads"}, {"rewarded", "ready"}, {"interstitial", "none"}});
    ads = State()["ads"];
    EXPECT_EQ(ads["rewardedReady"], true);
    EXPECT_EQ(ads["interstitialReady"], false);
}

TEST_F(AdsAutomation, FinishEndsTheAdvertOnScreenAndFailsWhenThereIsNone) {
    Launch();
    // Nothing has been shown yet, so there is no advert to finish and the command must answer with
    // ok false.
    EXPECT_FALSE(Cmd({{"cmd", "ads"}, {"finish", "completed"}}, true)["ok"].get<bool>());
    bool rewarded = false;
    AdMediation::ShowRewardedVideo([&rewarded](bool watched) { rewarded = watched; });
    auto state = State();
    EXPECT_EQ(state["ads"]["showing"], "rewarded");
    // Game time stands still while the advert is up and must run again at 1 once it is finished.
    EXPECT_EQ(state["timeScale"], 0);
    Cmd({{"cmd", "ads"}, {"finish", "completed"}});
    state = State();
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(state["ads"]["showing"], nullptr);
    EXPECT_EQ(state["timeScale"], 1);
}

TEST_F(AdsAutomation, ThePlayersCloseButtonIsOnTopAndEndsTheInterstitial) {
    Launch();
    int closed = 0;
    AdMediation::ShowInterstitial([&closed] { ++closed; });
    EXPECT_EQ(State()["ads"]["showing"], "interstitial");
    EXPECT_TRUE(Click("closeAdButton"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(State()["ads"]["showing"], nullptr);
    EXPECT_FALSE(Click("closeAdButton"));  // gone with the advert
}

TEST_F(AdsAutomation, MalformedRequestsAreRefused) {
    Launch();
    // In order: no action at all, an unknown stock word, a number where a word belongs, and an
    // unknown finish outcome.
    for (const auto& request :
         {nlohmann::json{{"cmd", "ads"}}, nlohmann::json{{"cmd", "ads"}, {"rewarded", "maybe"}},
          nlohmann::json{{"cmd", "ads"}, {"interstitial", 1}},
          nlohmann::json{{"cmd", "ads"}, {"finish", "watched"}}}) {
        const auto answer = Cmd(request, true);
        EXPECT_FALSE(answer["ok"].get<bool>()) << request.dump();
        EXPECT_TRUE(answer["error"].is_string());
    }
}

TEST_F(AdsAutomation, AudioSnapshotNamesTheMusicAndKeepsThePlayedSounds) {
    Launch();
    SoundHelper::PlayBackgroundMusic("campaign", false);
    SoundHelper::PlaySoundEffect("Click");
    const auto audio = State()["audio"];
    EXPECT_EQ(audio["music"], "campaign");
    EXPECT_EQ(audio["musicMuted"], false);
    ASSERT_TRUE(audio["played"].is_array());
    // Both iterators must come from the one stored snapshot; two separate State() calls would give
    // iterators of different containers.
    EXPECT_NE(std::find(audio["played"].begin(), audio["played"].end(), "Click"), audio["played"].end());
}

}  // namespace
