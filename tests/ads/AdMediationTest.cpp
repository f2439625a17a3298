/*
 * Tests the advert layer from the caller's side: interstitials, rewarded videos, the banner strip
 * and the settings that steer them. The rule behind the interstitial tests is that the completion
 * runs exactly once per request, whether an advert was shown, refused or switched off, because
 * callers continue their own flow from it. Start builds the layer, optionally from a JSON settings
 * text, and SetReady or SetFill then decide what the demo network can offer. The parsing tests
 * need no layer and call AdSettings directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/AdSettings.h"
#include "ads/AdsFixture.h"
#include "ads/DemoBannerAds.h"

namespace {

using Kind = DemoAdScreen::Kind;
using Interstitials = AdsFixture;

TEST_F(Interstitials, CompletionRunsOnceAfterTheAdvertCloses) {
    Start();
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    ASSERT_NE(DemoAdScreen::Current(), nullptr);
    EXPECT_EQ(DemoAdScreen::Current()->AdKind(), Kind::Interstitial);
    EXPECT_EQ(engine->TimeScale(), 0.0f);
    // The completion must wait while the advert is open, or the caller would move on behind it.
    EXPECT_EQ(done, 0);
    Seconds(1);
    DemoAdScreen::Current()->CloseByPlayer();  // closed early: an interstitial needs no watching
    EXPECT_EQ(done, 1);
    EXPECT_EQ(engine->TimeScale(), 1.0f);
    // The extra second would expose a completion that is run again later.
    Seconds(1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(AdMediation::IsInterstitialAvailable());  // reloaded for the next one
}

// With nothing to show, the completion runs inside the call itself, so a caller must have its
// state ready before asking.
TEST_F(Interstitials, NoneReadyRunsTheCompletionBeforeReturning) {
    Start();
    SetReady(Kind::Interstitial, false);
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
}

// The interval is 30 seconds. The first advert closes at once, so the request at 10 seconds is too
// early: it shows nothing and completes immediately, giving done = 2. After 21 more seconds, 31 in
// all, the third request opens an advert, and done stays 2 because that one is still showing.
TEST_F(Interstitials, TooSoonAfterTheLastOneRunsTheCompletionAtOnce) {
    Start(R"({"interstitialIntervalSeconds": 30})");
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    DemoAdScreen::Current()->Finish(true);
    Seconds(10);
    AdMediation::ShowInterstitial([&done] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
    Seconds(21);
    AdMediation::ShowInterstitial([&done] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_NE(DemoAdScreen::Current(), nullptr);
}

TEST_F(Interstitials, AShowThatFailsStillRunsTheCompletionOnce) {
    Start();
    // The adapter believes it has one; the network lost it (expired) and refuses the show.
    demo->SetFill(Kind::Interstitial, false);
    ASSERT_TRUE(AdMediation::IsInterstitialAvailable());
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
    // A refused show must leave nothing behind: a pending flag would suggest an advert is still
    // up, and a time scale of 0 would keep the game frozen.
    EXPECT_FALSE(layer->FullscreenPending());
    EXPECT_EQ(engine->TimeScale(), 1.0f);
}

TEST_F(Interstitials, SwitchedOffAdvertsShowNothing) {
    Start(R"({"enabled": false})");
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    bool rewarded = false;
    // The flag is set whatever result is passed, so it proves that the callback is not called at
    // all. That differs from the interstitial, whose completion still runs when adverts are off.
    AdMediation::ShowRewardedVideo([&rewarded](bool) { rewarded = true; });
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(AdMediation::IsInterstitialAvailable());
    EXPECT_FALSE(AdMediation::IsRewardVideoAvailable());
    EXPECT_FALSE(AdMediation::IsBannerOnScreen());
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
}

// The second request is not queued: its completion runs at once while the first advert stays open.
// Finish(false) then shows that an unwatched interstitial completes its request too.
TEST_F(Interstitials, ASecondRequestWhileOneShowsDoesNotWaitBehindIt) {
    Start();
    int first = 0, second = 0;
    AdMediation::ShowInterstitial([&first] { ++first; });
    AdMediation::ShowInterstitial([&second] { ++second; });
    EXPECT_EQ(second, 1);
    DemoAdScreen::Current()->Finish(false);
    EXPECT_EQ(first, 1);
}

// The return value tells whether the key was used: false with no advert, true when it closed one.
// Closing this way also runs the completion and restores the time scale.
TEST_F(Interstitials, TheBackKeyClosesTheAdvertAndOnlyWhileOneShows) {
    Start();
    EXPECT_FALSE(AdMediation::ConsumeBackKey());
    int done = 0;
    AdMediation::ShowInterstitial([&done] { ++done; });
    EXPECT_TRUE(AdMediation::ConsumeBackKey());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DemoAdScreen::Current(), nullptr);
    EXPECT_EQ(engine->TimeScale(), 1.0f);
}

using Banner = AdsFixture;

TEST_F(Banner, ShowsAStripAtTheBottomUntilHidden) {
    Start();
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    EXPECT_TRUE(AdMediation::IsBannerOnScreen());
    engine::Node* strip = layer->BannerNetwork()->Strip();
    ASSERT_NE(strip, nullptr);
    Frames(1);
    // With the origin in the middle of the canvas the bottom edge lies at -960, so the strip's
    // position must be within the lowest 160 units.
    EXPECT_LT(strip->Position().y, -800);  // in the lowest part of the 1920-unit canvas
    EXPECT_NE(strip->FindDeep("bannerLabel"), nullptr);
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    EXPECT_EQ(layer->BannerNetwork()->Strip(), strip);  // asking again keeps the one strip
    AdMediation::HideBanner();
    EXPECT_FALSE(AdMediation::IsBannerOnScreen());
    EXPECT_EQ(layer->BannerNetwork()->Strip(), nullptr);
}

// The new scene creates nothing but a canvas, so a strip found after the load must have been kept.
// The layer must be the same object as before, not a rebuilt one.
TEST_F(Banner, StaysAcrossSceneLoads) {
    Start();
    engine->RegisterScene("Other", [] { engine::Engine::Get().CreateNode("Canvas"); });
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    engine->LoadScene("Other");
    Frames(2);
    EXPECT_EQ(AdMediation::Existing(), layer);
    EXPECT_TRUE(AdMediation::IsBannerOnScreen());
    EXPECT_NE(layer->BannerNetwork()->Strip(), nullptr);
}

TEST_F(Banner, SwitchedOffInTheSettingsNeverShows) {
    // Test mode is set in the same text to prove that it was parsed. Had it been rejected, the
    // defaults would give test mode off and the banner on.
    Start(R"({"banner": false, "testMode": true})");
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    EXPECT_FALSE(AdMediation::IsBannerOnScreen());
    EXPECT_TRUE(AdMediation::IsTestModeOn());
}

// One settings text with the values expected from it. The name becomes part of the test's name, so
// it must be unique and free of spaces or punctuation; firstAppId is compared only when records is
// above 0.
struct SettingsCase {
    const char* name;
    const char* json;
    bool enabled, testMode, banner;
    float interval;
    size_t records;
    const char* firstAppId;
};

class AdSettingsParse : public ::testing::TestWithParam<SettingsCase> {};

// A damaged file gives the defaults; a field of the wrong type or range keeps its own default; a
// record that does not validate is dropped.
TEST_P(AdSettingsParse, KeepsWhatIsValid) {
    const SettingsCase& c = GetParam();
    const AdSettings s = AdSettings::Parse(c.json);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.testMode, c.testMode);
    EXPECT_EQ(s.bannerEnabled, c.banner);
    EXPECT_FLOAT_EQ(s.interstitialIntervalSeconds, c.interval);
    // ASSERT rather than EXPECT, because the next check reads element 0 and must not run on a list
    // of the wrong size.
    ASSERT_EQ(s.videoNetwork.size(), c.records);
    if (c.records > 0) {
        EXPECT_EQ(s.videoNetwork[0].appId, c.firstAppId);
    }
}

// An interval of 0 is valid and kept, while -4 falls back to 60. In "records", five entries shrink
// to two: g1 and g2 stay, the latter although it is disabled, and the other three are dropped. A
// list whose only record is dropped stays empty, giving 0, whereas a videoNetwork that is not a
// list gives the single default record.
INSTANTIATE_TEST_SUITE_P(
    Files, AdSettingsParse,
    ::testing::Values(
        SettingsCase{"empty", "", true, false, true, 60, 1, "timberfit-demo"},
        SettingsCase{"truncated", R"({"enabled": fal)", true, false, true, 60, 1, "timberfit-demo"},
        SettingsCase{"notAnObject", "[1,2]", true, false, true, 60, 1, "timberfit-demo"},
        SettingsCase{"flags", R"({"enabled": false, "testMode": true, "banner": false})", false, true, false,
                     60, 1, "timberfit-demo"},
        SettingsCase{"wrongTypes", R"({"enabled": "no", "testMode": 1, "interstitialIntervalSeconds": "5"})",
                     true, false, true, 60, 1, "timberfit-demo"},
        SettingsCase{"intervalOutOfRange", R"({"interstitialIntervalSeconds": -4})", true, false, true, 60, 1,
                     "timberfit-demo"},
        SettingsCase{"interval", R"({"interstitialIntervalSeconds": 0})", true, false, true, 0, 1,
                     "timberfit-demo"},
        SettingsCase{
            "records",
            R"({"videoNetwork": [{"platform": "Android", "appId": "g1", "interstitialId": "i", "rewardedId": "r"},
                                          {"platform": "Windows"}, {"platform": "iOS", "appId": 5}, 7,
                                          {"platform": "iOS", "appId": "g2", "enabled": false}]})",
            true, false, true, 60, 2, "g1"},
        SettingsCase{"controlCharacters",
                     R"({"videoNetwork": [{"platform": "Android", "appId": "a\u0007b"}]})", true, false, true,
                     60, 0, ""},
        SettingsCase{"networkNotAList", R"({"videoNetwork": {"platform": "Android"}})", true, false, true, 60,
                     1, "timberfit-demo"}),
    [](const auto& info) { return info.param.name; });

TEST(AdSettingsFile, MissingFileGivesTheDefaultsAndAnOversizedOneToo) {
    const auto dir = app::MakeTemporaryDataDir();
    EXPECT_EQ(AdSettings::Load(dir / "ads.json").videoNetwork.size(), 1u);
    // The padding makes the file longer than 100,000 characters, though it is still well-formed
    // JSON. Its testMode is true, so reading false shows that the whole file was set aside for the
    // defaults.
    engine::files::AtomicWriteFile(dir / "ads.json",
                                   R"({"testMode": true, "pad": ")" + std::string(100000, 'x') + "\"}");
    EXPECT_FALSE(AdSettings::Load(dir / "ads.json").testMode);
    std::error_code ec;
    // The error-code form keeps a failed cleanup from throwing and failing the test.
    std::filesystem::remove_all(dir, ec);
}

// Uses ids unlike the defaults, so finding "between" and "bonus" loaded shows that the network was
// asked for the ids in the file. The rewarded show then confirms that such a video can be opened.
TEST_F(Interstitials, IdsFromTheFileReachTheNetwork) {
    Start(R"({"videoNetwork": [{"platform": "Android", "appId": "mine", "interstitialId": "between",
                                "rewardedId": "bonus"}]})");
    EXPECT_EQ(video->videoAdsId, "mine");
    EXPECT_TRUE(demo->IsLoaded("between"));
    EXPECT_TRUE(demo->IsLoaded("bonus"));
    AdMediation::ShowRewardedVideo([](bool) {});
    ASSERT_NE(DemoAdScreen::Current(), nullptr);
    EXPECT_EQ(DemoAdScreen::Current()->AdKind(), Kind::Rewarded);
}

}  // namespace
