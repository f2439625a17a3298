/*
 * Checks the helpers that fit the game to a device, and the lookup of the player's country. The
 * fitting rules are pure calculations and run from tables of screens; the rest needs an engine,
 * where StartEngine comes first and frames have to run before components react. For the lookup,
 * network.json is written before StartEngine, because the engine started next reads it. The
 * answers then travel from the local server through the HTTP client to a callback tied to a target
 * component.
 */
#include <string>
#include <vector>

#include "NetFixture.h"
#include "ads/AdMediation.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "platform/CanvasFollowDevice1.h"
#include "platform/CheckIPInternet.h"
#include "platform/FPS_GUI.h"
#include "platform/UIAnchor.h"

// The screen fitting rules, the banner estimate, the frame-rate overlay and the country lookup
// over a real HTTP server.
namespace {

TEST(UIAnchorBanner, EstimatesTheBannerFromScreenHeightAndDensity) {
    struct Case {
        int screenHeight;
        float dpi;
        int banner;
        float raisedY;
    };
    // The rows follow one calculation: s is dpi / 160 rounded, and the banner is s times 32, 50 or
    // 90, by screen height, plus 50. The raised position is the banner plus another 50, held
    // between 200 and 500. For 1920 pixels at 240 dpi, s = 2 and 1920 > 1440, so the banner is 230
    // and the panel goes to 280; for 400 pixels at 160 dpi, 82 + 50 = 132 is lifted to 200.
    const std::vector<Case> cases = {
        {1000, 320, 2 * 50 + 50, 200},  // s = 2, 800 < 1000 <= 1440: a 150 banner, clamped up to 200
        {2400, 480, 3 * 90 + 50, 370},  // s = 3, 2400 > 2160
        {400, 160, 32 + 50, 200},       // exactly 400·s is still the short screen
        {401, 160, 50 + 50, 200},      {720, 160, 50 + 50, 200},  // exactly 720·s is not yet the tall screen
        {721, 160, 90 + 50, 200},      {1920, 240, 2 * 90 + 50, 280},  // 240 / 160 = 1.5 rounds to 2
        {3200, 640, 4 * 90 + 50, 460}, {4000, 800, 5 * 90 + 50, 500},  // 550 clamped down to 500
        {1920, 40, 50, 200},                                           // s = 0 on a very coarse screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenHeight) + " px at " + std::to_string(int(c.dpi)) + " dpi");
        const int banner = UIAnchor::BannerHeightInPixel(c.screenHeight, c.dpi);
        EXPECT_EQ(banner, c.banner);
        EXPECT_FLOAT_EQ(UIAnchor::RaisedY(banner), c.raisedY);
    }
}

TEST(CanvasFollowDevice1Fit, FollowsTheAspectRatio) {
    struct Case {
        const char* name;
        int width, height;
        bool useCamera;
        float maxCam, minCam;
        float match;
        std::optional<float> cameraSize;
    };
    // With r as the longer side over the shorter, the match is t = r - 1 only for r above 1.7 and
    // up to 2; outside that range it is 1 and the camera is left alone. A camera size is given
    // only inside the range and with IsUseCame set. For 1000 by 1800, r = 1.8 and t = 0.8, so the
    // expected size is 5 + 0.8 * (5 - 6) = 4.2. A 0 by 0 screen must give a match of 1 and not a
    // division by zero.
    const std::vector<Case> cases = {
        {"exactly 1.7", 1000, 1700, true, 5, 5, 1.0f, std::nullopt},
        {"2.0 with the defaults", 1080, 2160, true, 5, 5, 1.0f, 5.0f},
        {"16:9 portrait", 1080, 1920, false, 5, 5, (1920.0f / 1080.0f - 1.0f), std::nullopt},
        {"16:9 landscape is the same ratio", 1920, 1080, false, 5, 5, (1920.0f / 1080.0f - 1.0f),
         std::nullopt},
        {"4:3 matches the height", 1536, 2048, true, 5, 5, 1.0f, std::nullopt},
        {"square", 1000, 1000, true, 5, 5, 1.0f, std::nullopt},
        {"taller than 2 stays at full height", 1080, 2400, false, 5, 5, 1.0f, std::nullopt},
        {"camera blends by the same t", 1000, 1800, true, 6, 5, 0.8f, 5.0f + 0.8f * (5.0f - 6.0f)},
        {"no screen yet", 0, 0, true, 5, 5, 1.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFollowDevice1 fitter;
        fitter.IsUseCame = c.useCamera;
        fitter.MaxCamSize = c.maxCam;
        fitter.MinCamSize = c.minCam;
        const auto fit = fitter.Compute(c.width, c.height);
        EXPECT_NEAR(fit.match, c.match, 1e-5f);
        // Stops here on a mismatch, because the next step dereferences both optionals.
        ASSERT_EQ(fit.cameraSize.has_value(), c.cameraSize.has_value());
        if (c.cameraSize) {
            EXPECT_NEAR(*fit.cameraSize, *c.cameraSize, 1e-5f);
        }
    }
}

class DeviceUtilities : public NetFixture {};

TEST_F(DeviceUtilities, TheCanvasTakesTheMatchOfTheScreenWhenTheFitterWakes) {
    StartEngine();
    // The screen has to be set before the component is added, since the fitter reads it on waking.
    engine->SetScreen({1080, 2160, 420});
    auto* fitter = canvas->AddComponent<CanvasFollowDevice1>();
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::Canvas>()->matchWidthOrHeight, 1.0f);
    EXPECT_FLOAT_EQ(fitter->cameraOrthographicSize, 5.0f);
    // Once only: a later screen change does not refit the canvas.
    engine->SetScreen({1000, 1000, 420});
    engine->Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::Canvas>()->matchWidthOrHeight, 1.0f);
}

TEST_F(DeviceUtilities, TheBottomPanelRestsLowUntilABannerShows) {
    StartEngine();
    engine->SetScreen({1080, 2400, 480});
    engine::Node* bottom = canvas->AddChild("Bottom");
    bottom->anchoredPosition = {0, -700};
    auto* anchor = canvas->AddComponent<UIAnchor>();
    anchor->bot = bottom;
    RunFor(0.5);
    EXPECT_EQ(bottom->anchoredPosition, engine::Vec2(0, UIAnchor::REST_Y));
    // The flag stays false while the panel merely rests, so the anchor goes on looking for a
    // banner.
    EXPECT_FALSE(anchor->isSetPos);

    // s = 3 and 2400 pixels: a 320 banner puts the panel at 370, and there it stays.
    AdMediation::ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner);
    ASSERT_TRUE(RunUntil([] { return AdMediation::IsBannerOnScreen(); }));
    // One more frame, because the banner may have appeared late in the last one, after the anchor
    // had already looked.
    engine->Frame(1.0f / 60.0f);
    EXPECT_TRUE(anchor->isSetPos);
    EXPECT_EQ(bottom->anchoredPosition, engine::Vec2(0, 370));
    AdMediation::HideBanner();
    RunFor(0.5);
    EXPECT_EQ(bottom->anchoredPosition, engine::Vec2(0, 370));
}

TEST_F(DeviceUtilities, TheFrameRateOverlayCountsRealFramesOverTwoSeconds) {
    StartEngine();
    EXPECT_FALSE(FPS_GUI::IsShown());
    FPS_GUI::SetShown(true);
    ASSERT_TRUE(FPS_GUI::IsShown());
    engine::Node* root = engine->Find(FPS_GUI::NODE_NAME);
    ASSERT_NE(root, nullptr);
    auto* overlay = root->GetComponent<FPS_GUI>();
    EXPECT_EQ(overlay->label->text, "FPS: 0.0");
    engine->SetTimeScale(0.0f);  // a video advert holds game time, not the frames
    // 1/64 has an exact binary form, so 128 frames add up to exactly 2 seconds with no rounding;
    // steps of 1/60 could land on either side of the limit.
    for (int i = 0; i < 128; ++i) engine->Frame(1.0f / 64.0f);
    EXPECT_FLOAT_EQ(overlay->m_FPS, 0.0f);  // exactly 2 s is not yet past the measuring span
    // The first of these frames passes the 2 seconds: 129 frames in 129/64 s give 64, and the
    // counter starts again. The other 11 frames are what m_FrameCount holds below.
    for (int i = 0; i < 12; ++i) engine->Frame(1.0f / 64.0f);
    EXPECT_FLOAT_EQ(overlay->m_FPS, 64.0f);
    EXPECT_EQ(overlay->label->text, "FPS: 64.0");
    EXPECT_EQ(overlay->m_FrameCount, 11);
    // Top of the screen, left edge 40 units short of the centre, in orange.
    const engine::Node* box = overlay->label->node;
    EXPECT_NEAR(box->Position().x, -40.0f, 1e-3f);
    EXPECT_NEAR(box->Position().y, engine::Canvas::REFERENCE_HEIGHT / 2, 1e-3f);
    EXPECT_EQ(overlay->label->color, (engine::Color{1.0f, 0.5f, 0.0f, 1.0f}));

    FPS_GUI::Toggle();
    EXPECT_FALSE(FPS_GUI::IsShown());
    // The overlay counts as hidden at once, but its node is looked for only after a frame has run,
    // which gives the engine the chance to remove it.
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(engine->Find(FPS_GUI::NODE_NAME), nullptr);
}

class CountryLookup : public NetFixture {
  protected:
    // Runs a lookup and waits for its answer; nullopt when the callback never came.
    std::optional<std::string> Lookup() {
        auto* target = canvas->AddComponent<engine::Image>();
        std::optional<std::string> country;
        CheckIPInternet::CheckIPCountry(target, [&](const std::string& name) { country = name; });
        EXPECT_FALSE(country.has_value());  // never inside the call
        // The result of the wait is not checked here: on a time-out the optional stays empty,
        // which equals no expected string, so the caller's comparison fails.
        RunUntil([&] { return country.has_value(); });
        return country;
    }
};

TEST_F(CountryLookup, MapsTheAnswerOrGivesEmpty) {
    struct Case {
        const char* name;
        LocalServer::Answer answer;
        std::string country;
    };
    // Every failure must still call back, with an empty name, so a caller never waits for good.
    // The 404 row carries a valid country to show that the status is checked before the body is
    // used, and the last row is one byte over the limit.
    const std::vector<Case> cases = {
        {"a full answer",
         {200,
          R"({"as":"AS1 Example","city":"Lyon","country":"France","countryCode":"FR","lat":45.75,"lon":4.85,)"
          R"("query":"192.0.2.1","status":"success","timezone":"Europe/Paris","zip":"69000"})",
          "application/json"},
         "France"},
        {"a failed lookup", {200, R"({"status":"fail","message":"reserved range"})", "application/json"}, ""},
        {"a mistyped country", {200, R"({"country":7})", "application/json"}, ""},
        {"not an object", {200, R"(["France"])", "application/json"}, ""},
        {"truncated", {200, R"({"country":"Fra)", "application/json"}, ""},
        {"not found", {404, R"({"country":"France"})", "application/json"}, ""},
        {"too large", {200, std::string(CheckIPInternet::MAX_ANSWER_BYTES + 1, ' '), "application/json"}, ""},
    };
    WriteConfig(ServerConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(CheckIPInternet::JSON_PATH, c.answer);
        // A fresh engine for each row, with the statics reset, so no row can be answered from what
        // an earlier one left behind.
        StartEngine();
        EXPECT_EQ(Lookup(), c.country);
    }
    // One request for each row: a remembered answer would make the count too low, a repeated
    // request too high.
    EXPECT_EQ(server.CountPath("/json/"), int(cases.size()));
}

TEST_F(CountryLookup, AnUnreachableOrUnconfiguredServiceGivesEmpty) {
    // Nothing normally listens on port 1, so the connection is refused at once and the test need
    // not sit through a time-out.
    WriteConfig({{"geolocationUrl", "http://127.0.0.1:1"}});
    StartEngine();
    EXPECT_EQ(Lookup(), "");
    // Without the file the next engine has only its defaults, which name no lookup service; the
    // callback must come all the same.
    std::filesystem::remove(dataDir / "network.json");
    StartEngine();
    EXPECT_EQ(Lookup(), "");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CountryLookup, ADestroyedTargetHearsNothing) {
    // The answer is held back for 0.3 s so that the target is gone before it arrives.
    server.Serve(CheckIPInternet::JSON_PATH, {200, R"({"country":"France"})", "application/json", 0.3});
    WriteConfig(ServerConfig());
    StartEngine();
    engine::Node* holder = canvas->AddChild("Holder");
    auto* target = holder->AddComponent<engine::Image>();
    bool called = false;
    CheckIPInternet::CheckIPCountry(target, [&](const std::string&) { called = true; });
    engine->Destroy(holder);
    // Waits for both the request to reach the server and the transfer to finish. An idle client
    // alone would not prove that there had been an answer to suppress.
    ASSERT_TRUE(RunUntil([&] { return server.CountPath("/json/") == 1 && http.InFlight() == 0; }));
    // A few more frames, in case the callback is handed on later than the transfer's end.
    RunFor(0.1);
    EXPECT_FALSE(called);
}

}  // namespace
