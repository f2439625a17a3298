/*
 * Tests the path from an advert event to the listeners of a rewarded placement. Events come in two
 * ways: from a demo advert shown on screen, and from platform callbacks called directly on the
 * bridge with a view id as text. Heard records what each placement raised, so a test can compare
 * the exact order. Each test calls Start before it touches the bridge or a placement, and several
 * also check that game time stops during a video and resumes after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdViewIDConstants.h"
#include "ads/AdsFixture.h"
#include "ads/AppInterstialAd.h"
#include "ads/AppRewardAd.h"

namespace {

using Kind = DemoAdScreen::Kind;

struct AvailabilityCase {
    bool interstitialReady;
    bool rewardedReady;
};

class AdAvailability : public AdsFixture, public ::testing::WithParamInterface<AvailabilityCase> {};

// View id 2 asks for an interstitial; every other id, known or not, for a rewarded video.
TEST_P(AdAvailability, ViewTwoAsksForInterstitialsAndEveryOtherIdForVideos) {
    Start();
    SetReady(Kind::Interstitial, GetParam().interstitialReady);
    SetReady(Kind::Rewarded, GetParam().rewardedReady);
    EXPECT_EQ(bridge->IsAdLoaded(2), GetParam().interstitialReady);
    EXPECT_EQ(AppInterstialAd::isAdLoaded(2), GetParam().interstitialReady);
    // Ids 1 and 3 belong to BackLife and AddCoins. The three queries must agree for each id, and
    // the streamed id tells which one failed.
    for (int viewId : {1, 3, 7}) {
        EXPECT_EQ(bridge->IsAdLoaded(viewId), GetParam().rewardedReady) << viewId;
        EXPECT_EQ(bridge->IsAdLoadedWhenShow(viewId), GetParam().rewardedReady) << viewId;
        EXPECT_EQ(bridge->IsLoadAdOnVideoClose(viewId), GetParam().rewardedReady) << viewId;
    }
    EXPECT_EQ(AppRewardAd::BackLife()->IsLoaded(), GetParam().rewardedReady);
}

// All four combinations are run. The two mixed ones matter most: if the kinds were swapped, {true,
// false} would report a rewarded video and no interstitial, while the equal pairs would still
// pass.
INSTANTIATE_TEST_SUITE_P(Networks, AdAvailability,
                         ::testing::Values(AvailabilityCase{true, false}, AvailabilityCase{false, true},
                                           AvailabilityCase{true, true}, AvailabilityCase{false, false}));

// Records which of a placement's lists ran, in order.
struct Heard {
    std::vector<std::string> events;
    // The handlers capture this Heard, so it must stay at the same address while the placement can
    // still raise events. An owner ties the handlers to an object's life; without one they are not
    // bound to any object.
    void Listen(AppRewardAd& placement, const engine::Object* owner = nullptr) {
        placement.OnVideoLoaded.Add([this] { events.push_back("loaded"); }, owner);
        placement.OnVideoRewarded.Add([this] { events.push_back("rewarded"); }, owner);
        placement.OnVideoClosed.Add([this] { events.push_back("closed"); }, owner);
        placement.OnVideoClicked.Add([this] { events.push_back("clicked"); }, owner);
        placement.OnVideoFailure.Add([this] { events.push_back("failure"); }, owner);
    }
};

using RewardedVideo = AdsFixture;

TEST_F(RewardedVideo, WatchedToTheEndRaisesRewardedThenClosedAndHoldsGameTimeMeanwhile) {
    Start();
    Heard heard;
    heard.Listen(*AppRewardAd::BackLife());
    AppRewardAd::BackLife()->ShowAd();
    ASSERT_NE(DemoAdScreen::Current(), nullptr);
    EXPECT_EQ(DemoAdScreen::Current()->AdKind(), Kind::Rewarded);
    EXPECT_EQ(engine->TimeScale(), 0.0f);
    const double gameTime = engine->Time();
    // Six seconds are enough for the demo video to run to its end. The engine's game time must not
    // move meanwhile, which is why it was read just before.
    Seconds(6);  // the demo video runs in real time
    EXPECT_EQ(engine->Time(), gameTime);
    EXPECT_TRUE(DemoAdScreen::Current()->RanToEnd());
    // Reaching the end raises nothing by itself; the reward is delivered only when the player
    // closes the advert.
    EXPECT_TRUE(heard.events.empty());
    DemoAdScreen::Current()->CloseByPlayer();
    // The placement reloads after each show and announces the next video.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"rewarded", "closed", "loaded"}));
    EXPECT_EQ(engine->TimeScale(), 1.0f);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
}

// After two seconds the video has not run out, so closing it raises "failure" in place of both
// "rewarded" and "closed". The reload still follows, hence the final "loaded".
TEST_F(RewardedVideo, ClosedEarlyRaisesOnlyTheFailure) {
    Start();
    Heard heard;
    heard.Listen(*AppRewardAd::AddCoins());
    AppRewardAd::AddCoins()->ShowAd();
    Seconds(2);
    ASSERT_NE(DemoAdScreen::Current(), nullptr);
    DemoAdScreen::Current()->CloseByPlayer();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"failure", "loaded"}));
    EXPECT_EQ(engine->TimeScale(), 1.0f);
}

// A show with no video is silent: not even "failure" is raised, so a caller that waits for an
// event has to check IsLoaded first. The time scale must stay 1, or the game would freeze with no
// advert to close.
TEST_F(RewardedVideo, NothingReadyShowsNothingAndRaisesNothing) {
    Start();
    SetReady(Kind::Rewarded, false);
    Heard heard;
    heard.Listen(*AppRewardAd::BackLife());
    AppRewardAd::BackLife()->ShowAd();
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(engine->TimeScale(), 1.0f);
}

TEST_F(RewardedVideo, ListenersOfADestroyedDialogAreSkipped) {
    Start();
    engine::Node* dialog = engine->CreateNode("Dialog");
    Heard gone, kept;
    gone.Listen(*AppRewardAd::BackLife(), dialog);
    kept.Listen(*AppRewardAd::BackLife());
    engine->Destroy(dialog);
    // The frame lets the destroy take effect before the video is shown.
    Frames(1);
    AppRewardAd::BackLife()->ShowAd();
    // Finish(true) ends the video as watched without waiting for it, so the surviving listener
    // hears the same three events as after a full viewing.
    DemoAdScreen::Current()->Finish(true);
    EXPECT_TRUE(gone.events.empty());
    EXPECT_EQ(kept.events, (std::vector<std::string>{"rewarded", "closed", "loaded"}));
}

// View 2 has no rewarded placement, so ResetGame() is null and neither way of asking may open an
// advert. The registered callbacks fail the test if they run at all.
TEST_F(RewardedVideo, ViewTwoShowsNothingAtAll) {
    Start();
    bridge->RegisterAdRewarded(2, [] { FAIL() << "view 2 has no video"; });
    bridge->RegisterAdFailure(2, [] { FAIL() << "view 2 has no video"; });
    bridge->ShowAd(AdViewIDConstants::ResetGame);
    AppInterstialAd::ShowAd(2);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
    EXPECT_EQ(engine->TimeScale(), 1.0f);
    EXPECT_EQ(AppRewardAd::ResetGame(), nullptr);
}

// One text from the platform and the events AddCoins, view 3, should record for it; an empty list
// means the text must not reach it.
struct CallbackCase {
    std::string viewIdText;
    std::vector<std::string> addCoinsHears;
};

class PlatformCallback : public AdsFixture, public ::testing::WithParamInterface<CallbackCase> {};

// The platform names the view as decimal text; anything that is not a whole number is ignored.
TEST_P(PlatformCallback, ClosedReachesThePlacementNamedByItsDecimalId) {
    Start();
    Heard addCoins, backLife;
    addCoins.Listen(*AppRewardAd::AddCoins());
    backLife.Listen(*AppRewardAd::BackLife());
    bridge->OnAdClosed(GetParam().viewIdText);
    EXPECT_EQ(addCoins.events, GetParam().addCoinsHears);
    EXPECT_TRUE(backLife.events.empty());
}

// A leading plus and surrounding spaces are accepted, so "+3" and " 3 " both reach view 3.
// Trailing characters void the whole text: "3x" and "3.0" are not read as 3. The twenty-digit
// number does not fit an int and must be ignored rather than wrapped or thrown. "2" is a proper
// number but names another view.
INSTANTIATE_TEST_SUITE_P(Texts, PlatformCallback,
                         ::testing::Values(CallbackCase{"3", {"closed"}}, CallbackCase{"+3", {"closed"}},
                                           CallbackCase{" 3 ", {"closed"}}, CallbackCase{"x", {}},
                                           CallbackCase{"", {}}, CallbackCase{"3x", {}},
                                           CallbackCase{"3.0", {}}, CallbackCase{"-", {}},
                                           CallbackCase{"99999999999999999999", {}}, CallbackCase{"2", {}}));

// Each callback raises just its own list. Unlike the close of a demo video, a direct "rewarded"
// brings no "closed" with it, and a direct "closed" is followed by no "loaded".
TEST_F(RewardedVideo, PlatformCallbacksReachTheirOwnLists) {
    Start();
    Heard heard;
    heard.Listen(*AppRewardAd::BackLife());
    bridge->OnAdRewarded("1");
    bridge->OnAdClicked("1");
    bridge->OnAdFailure("1");
    bridge->OnAdClosed("1");
    EXPECT_EQ(heard.events, (std::vector<std::string>{"rewarded", "clicked", "failure", "closed"}));
}

// A load that completes after the offer asked for it must still reach the placements' listeners,
// or an offer opened while nothing was loaded waits for ever.
TEST_F(RewardedVideo, ALaterLoadReachesEveryRewardedPlacementOnce) {
    Start();
    // Readiness is taken away before the listeners are added, so that turning it on below is a
    // real change and is announced.
    SetReady(Kind::Rewarded, false);
    Heard addCoins, backLife;
    addCoins.Listen(*AppRewardAd::AddCoins());
    backLife.Listen(*AppRewardAd::BackLife());
    bridge->RegisterAdLoaded(2, [] { FAIL() << "view 2 has no video"; });
    // An interstitial becoming ready must not be announced to rewarded placements, nor to the
    // callback registered for view 2.
    SetReady(Kind::Interstitial, true);
    EXPECT_TRUE(addCoins.events.empty());
    SetReady(Kind::Rewarded, true);
    EXPECT_EQ(addCoins.events, (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(backLife.events, (std::vector<std::string>{"loaded"}));
}

TEST_F(RewardedVideo, ALoadedCallbackFromThePlatformReachesItsPlacement) {
    Start();
    Heard heard;
    heard.Listen(*AppRewardAd::BackLife());
    bridge->OnAdLoaded("1");
    bridge->OnAdLoaded("3x");
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded"}));
}

TEST_F(RewardedVideo, VideoShownStopsGameTimeUntilClosed) {
    Start();
    // RunAfter needs an owner, and an empty component on its own node is enough.
    struct Host : engine::Component {};
    Host* host = engine->CreateNode("Host")->AddComponent<Host>();
    bool ran = false;
    engine->scheduler().RunAfter(host, 0.5f, [&ran] { ran = true; });
    bridge->OnVideoShown();
    // The half-second timer counts game time. Two seconds pass here without running it; once the
    // video is closed, one more second is plenty.
    Seconds(2);
    EXPECT_FALSE(ran);
    bridge->OnVideoClosed();
    Seconds(1);
    EXPECT_TRUE(ran);
}

// Adopting a second bridge node makes it the current one and builds new placements. Listeners
// added to the old ones are lost, so code that outlives a bridge must subscribe again.
TEST_F(RewardedVideo, ANewBridgeReplacesThePlacementsAndTheirListeners) {
    Start();
    Heard old;
    old.Listen(*AppRewardAd::BackLife());
    // Kept only to compare addresses; it is not dereferenced after the new bridge takes over.
    AppRewardAd* before = AppRewardAd::BackLife();
    auto second = std::make_unique<engine::Node>("AndroidAdBridge");
    AndroidAdBridge::BuildTemplate(*second);
    engine->AdoptNode(std::move(second), nullptr);
    ASSERT_NE(AndroidAdBridge::Existing(), bridge);
    EXPECT_NE(AppRewardAd::BackLife(), before);
    Heard fresh;
    fresh.Listen(*AppRewardAd::BackLife());
    AndroidAdBridge::Existing()->OnAdClosed("1");
    EXPECT_TRUE(old.events.empty());
    EXPECT_EQ(fresh.events, (std::vector<std::string>{"closed"}));
}

}  // namespace
