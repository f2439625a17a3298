/*
 * Tests the video ad adapter against a scripted SDK that records requests and answers nothing by
 * itself. A test calls the adapter, reads the shared log to see what reached the network, and then
 * plays the network's part by calling the adapter's own callbacks. The settings must be given
 * through InitializeAds before any load can happen, and a placement counts as available only after
 * its loaded callback. Frames of a sixtieth of a second move the clock that load retries wait on.
 */
#include "ads/CustomVideoAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// An SDK that records what the adapter asks and lets the test answer as the network would.
class ScriptedSdk : public IVideoAdsSdk {
  public:
    struct Log {
        std::vector<std::string> initialised, loads, shows;
        int bannerHides = 0;
    };
    // The log is shared because the adapter takes ownership of the SDK; the test keeps its own
    // pointer and can go on reading what was recorded.
    explicit ScriptedSdk(std::shared_ptr<Log> log_) : log(std::move(log_)) {}
    // The listener is dropped here and in Load and Show, so no answer arrives until a test calls
    // the matching callback on the adapter.
    void Initialize(const std::string& gameId, bool, IVideoAdsInitializationListener*) override {
        log->initialised.push_back(gameId);
    }
    void Load(const std::string& placementId, IVideoAdsLoadListener*) override {
        log->loads.push_back(placementId);
    }
    void Show(const std::string& placementId, IVideoAdsShowListener*) override {
        log->shows.push_back(placementId);
    }
    void HideBanner() override { ++log->bannerHides; }
    std::shared_ptr<Log> log;
};

// The ids of the two records differ in every field, so a logged id tells which record the adapter
// used.
const PlatformSettings ANDROID{
    SupportedPlatforms::Android, true, "game-7", "banner-7", "inter-7", "reward-7"};
const PlatformSettings IOS{SupportedPlatforms::iOS, true, "game-i", "banner-i", "inter-i", "reward-i"};

class CustomVideoAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::ResetStatics();
        engine = std::make_unique<engine::Engine>(engine::Platform{}, engine::EngineConfig{});
        ads = engine->CreateNode("AdMediation")->AddComponent<CustomVideoAds>();
        ads->SetSdk(std::make_unique<ScriptedSdk>(log));
    }
    void TearDown() override {
        // The engine goes first, taking its nodes and the adapter with it, and the statics are
        // cleared after nothing in the engine can use them. The ads pointer dangles from here on.
        engine.reset();
        game::ResetStatics();
    }
    // Initialised and both placements loaded.
    void Ready() {
        ads->InitializeAds({ANDROID});
        // This requests one load of each placement, so tests that begin with Ready() start from a
        // load count of 1 for each.
        ads->OnInitializationComplete();
        ads->OnVideoAdsAdLoaded("inter-7");
        ads->OnVideoAdsAdLoaded("reward-7");
    }
    void Seconds(float s) {
        // Adding a half rounds to the nearest whole frame: 4.9 s gives 294 frames and 0.2 s gives
        // 12, where plain truncation could lose a frame to float error.
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) engine->Frame(1.0f / 60);
    }
    size_t LoadsOf(const std::string& id) const {
        return size_t(std::count(log->loads.begin(), log->loads.end(), id));
    }

    std::shared_ptr<ScriptedSdk::Log> log = std::make_shared<ScriptedSdk::Log>();
    std::unique_ptr<engine::Engine> engine;
    CustomVideoAds* ads = nullptr;
};

// One list of settings records and whether it should start the network. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct AdapterCase {
    const char* name;
    std::vector<PlatformSettings> records;
    bool initialises;
};

class AdapterSettings : public CustomVideoAdsTest, public ::testing::WithParamInterface<AdapterCase> {};

// The first Android record decides alone. When it is disabled, an enabled one after it is not
// tried, while records for other platforms ahead of it are passed over.
TEST_P(AdapterSettings, OnlyAnEnabledAndroidRecordStartsTheNetwork) {
    ads->InitializeAds(GetParam().records);
    EXPECT_EQ(log->initialised.size(), GetParam().initialises ? 1u : 0u);
    if (GetParam().initialises) {
        EXPECT_EQ(log->initialised[0], "game-7");
        EXPECT_EQ(ads->videoAdPlacement, "inter-7");
        EXPECT_EQ(ads->rewardedVideoAdPlacement, "reward-7");
    }
    // Holds for the successful case too: starting the network loads nothing until it reports that
    // initialisation is complete.
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    EXPECT_FALSE(ads->IsRewardVideoAvailable());
}

// Works on a copy, so the shared ANDROID record stays enabled for the other tests.
PlatformSettings Disabled(PlatformSettings record) {
    record.enabled = false;
    return record;
}

INSTANTIATE_TEST_SUITE_P(
    Records, AdapterSettings,
    ::testing::Values(AdapterCase{"none", {}, false}, AdapterCase{"iosOnly", {IOS}, false},
                      AdapterCase{"androidDisabled", {IOS, Disabled(ANDROID)}, false},
                      AdapterCase{"firstAndroidDisabled", {Disabled(ANDROID), ANDROID}, false},
                      AdapterCase{"androidAfterIos", {IOS, ANDROID}, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(CustomVideoAdsTest, InitialisationLoadsBothPlacementsAndFailureLoadsNothing) {
    ads->InitializeAds({ANDROID});
    ads->OnInitializationFailed(VideoAdsInitializationError::InternalError, "down");
    // Twenty seconds is well past the five-second load retry, so a failed initialisation is shown
    // to schedule no load either.
    Seconds(20);
    EXPECT_TRUE(log->loads.empty());
    // A completion that arrives after a failure is still honoured, and the interstitial is
    // requested before the rewarded video.
    ads->OnInitializationComplete();
    EXPECT_EQ(log->loads, (std::vector<std::string>{"inter-7", "reward-7"}));
}

TEST_F(CustomVideoAdsTest, RetriesAfterTheFirstAndSecondFailedLoadOnly) {
    ads->InitializeAds({ANDROID});
    ads->OnInitializationComplete();
    ASSERT_EQ(LoadsOf("reward-7"), 1u);
    // Traced by load count: the first load makes 1, failure 1 leads to 2, failure 2 leads to 3,
    // and failure 3 leaves it at 3. The checks at 294 and 306 frames lie on either side of the 300
    // frames that make five seconds.
    for (size_t failure = 1; failure <= 3; ++failure) {
        ads->OnVideoAdsFailedToLoad("reward-7", VideoAdsLoadError::NoFill, "no fill");
        Seconds(4.9f);
        EXPECT_EQ(LoadsOf("reward-7"), failure) << "no retry before 5 s, failure " << failure;
        Seconds(0.2f);
        EXPECT_EQ(LoadsOf("reward-7"), failure < 3 ? failure + 1 : failure) << "failure " << failure;
    }
    Seconds(30);
    EXPECT_EQ(LoadsOf("reward-7"), 3u);
    EXPECT_EQ(LoadsOf("inter-7"), 1u);  // the other placement keeps its own count
}

// The ten seconds of frames at time scale 0 do not count towards the five-second wait, so a retry
// cannot come due while the game is paused, for instance by an advert.
TEST_F(CustomVideoAdsTest, RetryWaitsInGameTime) {
    ads->InitializeAds({ANDROID});
    ads->OnInitializationComplete();
    ads->OnVideoAdsFailedToLoad("inter-7", VideoAdsLoadError::NoFill, "no fill");
    engine->SetTimeScale(0);
    Seconds(10);
    EXPECT_EQ(LoadsOf("inter-7"), 1u);
    engine->SetTimeScale(1);
    Seconds(5.1f);
    EXPECT_EQ(LoadsOf("inter-7"), 2u);
}

TEST_F(CustomVideoAdsTest, OnlyAShowStartResetsTheFailureCount) {
    Ready();
    ads->OnVideoAdsFailedToLoad("reward-7", VideoAdsLoadError::NoFill, "");
    ads->OnVideoAdsFailedToLoad("reward-7", VideoAdsLoadError::NoFill, "");
    // A successful load leaves the count at 2, so the retries already used up stay used until a
    // video really starts.
    ads->OnVideoAdsAdLoaded("reward-7");
    EXPECT_EQ(ads->retryNumberRewarded, 2);
    ads->OnVideoAdsShowStart("reward-7");
    EXPECT_EQ(ads->retryNumberRewarded, 0);
}

struct CompletionCase {
    VideoAdsShowCompletionState state;
    bool rewarded;
};

class RewardedCompletion : public CustomVideoAdsTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(RewardedCompletion, OnlyACompletedVideoCountsAsWatched) {
    Ready();
    std::vector<bool> outcomes;
    ads->ShowRewardVideo([&outcomes](bool watched) { outcomes.push_back(watched); });
    EXPECT_EQ(log->shows, (std::vector<std::string>{"reward-7"}));
    ads->OnVideoAdsShowStart("reward-7");
    ads->OnVideoAdsShowComplete("reward-7", GetParam().state);
    ads->OnVideoAdsShowComplete("reward-7", GetParam().state);  // a second report: no second call
    // Braces make a vector holding this single value, so the check covers both the value and that
    // the callback ran once.
    EXPECT_EQ(outcomes, std::vector<bool>{GetParam().rewarded});
    EXPECT_FALSE(ads->IsRewardVideoAvailable());  // reloading
    // One load comes from initialisation and one from each completion report. The repeated report
    // finds no callback left to run but still requests a reload.
    EXPECT_EQ(LoadsOf("reward-7"), 3u);
}

INSTANTIATE_TEST_SUITE_P(States, RewardedCompletion,
                         ::testing::Values(CompletionCase{VideoAdsShowCompletionState::Completed, true},
                                           CompletionCase{VideoAdsShowCompletionState::Skipped, false},
                                           CompletionCase{VideoAdsShowCompletionState::Unknown, false}));

TEST_F(CustomVideoAdsTest, InterstitialCompletionRunsOnceWhenItCloses) {
    Ready();
    int closed = 0;
    ads->ShowInterstitial([&closed] { ++closed; });
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(ads->IsInterstitialAvailable());  // the show itself does not clear the flag
    // How the interstitial ended does not matter to its completion: a skipped one runs it just as
    // a completed one would.
    ads->OnVideoAdsShowComplete("inter-7", VideoAdsShowCompletionState::Skipped);
    ads->OnVideoAdsShowComplete("inter-7", VideoAdsShowCompletionState::Completed);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads->IsInterstitialAvailable());
}

// The network never reports that it is ready, so nothing is loaded. The interstitial's caller is
// let through at once, while the rewarded callback is dropped rather than stored: even a later
// completion report does not reach it.
TEST_F(CustomVideoAdsTest, NothingLoadedRunsTheInterstitialCompletionBeforeReturningAndNeverTheRewarded) {
    ads->InitializeAds({ANDROID});
    int closed = 0;
    ads->ShowInterstitial([&closed] { ++closed; });
    EXPECT_EQ(closed, 1);
    bool called = false;
    ads->ShowRewardVideo([&called](bool) { called = true; });
    ads->OnVideoAdsShowComplete("reward-7", VideoAdsShowCompletionState::Completed);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log->shows.empty());
}

TEST_F(CustomVideoAdsTest, ShowFailureReloadsAndLeavesTheCompletionUnrun) {
    Ready();
    int closed = 0;
    std::vector<bool> failedInterstitial;
    // The argument tells the kind of advert that failed, true for an interstitial. This hook is
    // how the layer above learns of a failure, since the completion is not run.
    ads->onShowFailed = [&failedInterstitial](bool interstitial) {
        failedInterstitial.push_back(interstitial);
    };
    ads->ShowInterstitial([&closed] { ++closed; });
    ads->OnVideoAdsShowFailure("inter-7", VideoAdsShowError::NotReady, "gone");
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(LoadsOf("inter-7"), 2u);
    EXPECT_EQ(failedInterstitial, std::vector<bool>{true});
    EXPECT_TRUE(bool(ads->OnInterstitialClosed));  // kept, neither called nor cleared
}

TEST_F(CustomVideoAdsTest, HidesTheNetworksBannerAndOffersNone) {
    ads->InitializeAds({ANDROID});
    bool shown = false;
    ads->ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner,
                    [&shown](bool, BannerPosition, BannerType) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(ads->IsBannerAvailable());
    // The height is a fixed answer that does not depend on a banner being there.
    EXPECT_EQ(ads->GetBannerHeightInPixels(), 200);
    ads->HideBanner();
    // One hide in total: neither initialising nor asking for a banner adds another.
    EXPECT_EQ(log->bannerHides, 1);
}

}  // namespace
