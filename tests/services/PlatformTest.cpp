/*
 * Checks store links, sharing, mail, the store version lookup and the launch configuration through
 * what reaches a recording host and a canned network. Most tests prepare the fake host or a canned
 * response, call APIUtils or the registered platform service, then read back opened URLs,
 * clipboard, toasts or requests. The version check works across frames, so its tests must step the
 * engine before they judge its callback. The configuration tests run on the full game fixture
 * instead and launch the game anew for each text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildInfo.h"
#include "Core/Reg.h"
#include "ServicesTestSupport.h"
#include "platform/APIUtils.h"
#include "platform/IPlatformAPI.h"
#include "platform/TestHelper.h"
#include "storage/SettingsKeys.h"
#include "support/GameFixture.h"

using servicestest::ServicesTest;
using Strings = std::vector<std::string>;

namespace {

const std::string APP_ID = engine::build::APP_ID;
const std::string WEB_PAGE = std::string(APIUtils::STORE_WEB_DETAILS) + "?id=" + APP_ID;

class APIUtilsTest : public ServicesTest {};

// A store page with the version block as the store lays it out, and a second figure within reach.
std::string StorePage(const std::string& version) {
    // The 5.0 behind the version is a decoy: an extractor that went on collecting digits would
    // return more than the version passed in.
    return "<html><body><div class=\"row\"><div class=\"label\">Current Version</div><span><div>"
           "<span class=\"value\">" +
           version + "</span></div></span></div><div>Requires OS</div><div>5.0 and up</div></body></html>";
}

}  // namespace

TEST_F(APIUtilsTest, RateOpensTheStoreSchemeOrElseTheWebPage) {
    host.openableSchemes = {"market", "https"};
    APIUtils::RateApp();
    EXPECT_EQ(host.openedUrls, Strings{"market://details?id=" + APP_ID});

    // The host keeps adding to this list, so without the clear the second comparison would also
    // see the market link.
    host.openedUrls.clear();
    // With "market" missing from the openable schemes, the call has to fall back to the web page.
    host.openableSchemes = {"http", "https", "mailto"};
    Core::Reg::PlatformAPI().RateUs();
    EXPECT_EQ(host.openedUrls, Strings{WEB_PAGE});
}

TEST_F(APIUtilsTest, ShareCopiesTheStoreLinkWithTheIdentifierAndSaysSo) {
    Core::Reg::PlatformAPI().ShareGame();
    EXPECT_EQ(host.clipboard, WEB_PAGE);
    EXPECT_NE(host.clipboard.find("?id=" + APP_ID), std::string::npos);
    EXPECT_EQ(host.toasts, Strings{APIUtils::SHARE_TOAST});
    EXPECT_TRUE(host.shared.empty());
}

// Where the host has a share sheet the link goes there, and nothing is copied or said.
TEST_F(APIUtilsTest, ShareOffersTheStoreLinkToAShareSheet) {
    host.hasShareSheet = true;
    Core::Reg::PlatformAPI().ShareGame();
    EXPECT_EQ(host.shared, Strings{WEB_PAGE});
    EXPECT_EQ(host.clipboard, "");
    EXPECT_TRUE(host.toasts.empty());
}

TEST_F(APIUtilsTest, MailCarriesTheEscapedProductName) {
    APIUtils::SendMail("help@woodcraft.games");
    EXPECT_EQ(host.openedUrls, Strings{"mailto:help@woodcraft.games?subject=Timberfit&body="});
}

TEST(APIUtils, EscapeUrlFormEncodesWithSpacesAsPercentTwenty) {
    // Letters, digits and "-_.*" pass through, and other bytes become "%" and two uppercase hex
    // digits. The accented letter is two bytes in UTF-8, hence two escapes. A literal plus must
    // turn into %2B, since form decoding reads a bare plus as a space.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"Az09-_.*", "Az09-_.*"},   {"wood block", "wood%20block"},
        {"a+b", "a%2Bb"},   {"x&y=z?", "x%26y%3Dz%3F"}, {"caf\xc3\xa9", "caf%C3%A9"},
        {"100%", "100%25"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(APIUtils::MyEscapeURL(text), escaped) << text;
}

TEST(APIUtils, StoreVersionIsReadFromTheCurrentVersionBlock) {
    // ASCII letters, spaces and stray brackets fall out of the result, while the two Korean
    // characters stay in front of 4.0.1. In the last case the marker takes 15 characters, the
    // space 1 and the filler 80, which leaves 4 of the 100 for "9.9.".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {StorePage("1.3.0"), "1.3.0"},
        {"no marker here 1.2.3", ""},
        {"Current Version <b>2.1</b> and <i", "2.1"},  // an unclosed "<" is no tag
        {"Current Version</td><td>\xeb\xb2\x84\xec\xa0\x84 4.0.1",
         "\xeb\xb2\x84\xec\xa0\x84"
         "4.0.1"},
        {"Current Version 1.\xeb\xb2", "1."},  // a character cut by the window is dropped
        {"Current Version " + std::string(80, 'x') + "9.9.9", "9.9."},  // 100 characters from the marker
    };
    for (const auto& [page, version] : cases) EXPECT_EQ(APIUtils::ExtractStoreVersion(page), version) << page;

    EXPECT_EQ(APIUtils::MajorMinor("1.3.0"), "1.3");
    EXPECT_EQ(APIUtils::MajorMinor("1.3"), "1.3");
    EXPECT_EQ(APIUtils::MajorMinor("1.0.24.4"), "1.0");
    // A version of one part has no minor number and gives an empty string; the version check
    // treats such a page as unreadable.
    EXPECT_EQ(APIUtils::MajorMinor("13"), "");
}

TEST_F(APIUtilsTest, VersionCheckCallsBackOnlyWhenTheStoreIsAhead) {
    // The cases depend on this build version: only 1.0 is compared, so 1.1.0 is ahead while 1.0.7
    // counts as the same.
    ASSERT_EQ(Core::Reg::PlatformAPI().GetVersionName(), "1.0.0");
    // Canned responses are looked up by the whole URL, so this text must equal the requested one,
    // language parameter included.
    const std::string url = WEB_PAGE + "&hl=en";
    struct Case {
        const char* name;
        engine::HttpResponse response;
        bool calledBack;
        bool keyKept;
    };
    // Three outcomes are told apart. A newer version calls back and keeps the popup time, an equal
    // one stays silent and deletes it, and an unusable answer does neither. The 503 case carries a
    // newer version in its page to show that the status is looked at too.
    const std::vector<Case> cases = {
        {"store on a newer minor version", {200, StorePage("1.1.0"), ""}, true, true},
        {"store on the same minor version", {200, StorePage("1.0.7"), ""}, false, false},
        {"download failed", {0, "", "timed out"}, false, true},
        {"server error", {503, StorePage("1.1.0"), ""}, false, true},
        {"no version block", {200, "<html>maintenance</html>", ""}, false, true},
        {"version of one part", {200, StorePage("7"), ""}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.responses[url] = c.response;
        http.requested.clear();
        // Written again for each case because the equal-version case deletes it; only its presence
        // is checked, not the number.
        E().settings().SetInt(SettingsKeys::SHOW_UPDATEPOPUP_TIME, 12345);
        int callbacks = 0;
        APIUtils::CheckVesion(Host(), [&] { ++callbacks; });
        EXPECT_TRUE(http.requested.empty());  // a task, not a request inside the call
        Frames(5);
        EXPECT_EQ(http.requested, Strings{url});
        EXPECT_EQ(callbacks, c.calledBack ? 1 : 0);
        EXPECT_EQ(E().settings().HasKey(SettingsKeys::SHOW_UPDATEPOPUP_TIME), c.keyKept);
    }
}

TEST_F(APIUtilsTest, VersionCheckOfAHostGoneBeforeTheAnswerIsDropped) {
    http.responses[WEB_PAGE + "&hl=en"] = {200, StorePage("2.0.0"), ""};
    // Version 2.0.0 would call back if the host were still there, so zero callbacks can only come
    // from its removal. Deactivating the host must cancel the answer just as destroying it does.
    for (const bool destroy : {true, false}) {
        int callbacks = 0;
        auto* script = Host();
        APIUtils::CheckVesion(script, [&] { ++callbacks; });
        Frames(1);  // the request is out
        if (destroy) {
            E().Destroy(script->node);
        } else {
            script->node->SetActive(false);
        }
        Frames(5);
        EXPECT_EQ(callbacks, 0);
    }
}

class TestConfigTest : public GameFixture {};

TEST_F(TestConfigTest, EightByEightOnlyWhenTheConfigurationSaysTwo) {
    // The number 2 counts in any of its spellings, 2, 2.0 or "2", but 2.5 is not cut down to it.
    // In the last text the matching setting comes before the deep value and still must not be
    // picked up.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"{\"game_model\":", false},
        {"[2]", false},
        {"{}", false},
        {R"({"game_model":null})", false},
        {R"({"game_model":2})", true},
        {R"({"game_model":"2"})", true},
        {R"({"game_model":2.0})", true},
        {R"({"game_model":2.5})", false},
        {R"({"game_model":1})", false},
        {R"({"game_model":"two"})", false},
        {R"({"game_model":""})", false},
        {R"({"other":2,"game_model":2})", true},
        // Nested deep enough that copying the value overflowed the stack: refused whole.
        {R"({"game_model":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}", false},
        {R"({"game_model":2,"x":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}", false},
    };
    for (const auto& [config, eight] : cases) {
        // Two of the texts run to over two million characters, so the trace shows just the start.
        SCOPED_TRACE(config.substr(0, 40));
        Launch(config);
        // The service hands the text back unchanged even when it is not valid JSON.
        EXPECT_EQ(Core::Reg::PlatformAPI().GetTestConfig(), config);
        EXPECT_EQ(TestHelper::IsEightGameModel(), eight);
    }
}

TEST_F(TestConfigTest, SnapshotShowsTheWallet) {
    Launch();
    EXPECT_EQ(State()["coins"], 100);
    // Changes the balance in the running game; the next snapshot has to show it without a
    // relaunch.
    Cmd({{"cmd", "settings"}, {"set", {{"Money", 40}}}});
    EXPECT_EQ(State()["coins"], 40);
}

TEST_F(APIUtilsTest, PlatformServiceStartsThePlatformAndReportsTheBuild) {
    // Set to 30 first, so that the 60 below can only come from Initialize().
    E().SetTargetFrameRate(30);
    Core::Reg::PlatformAPI().Initialize();
    EXPECT_EQ(E().TargetFrameRate(), 60);
    EXPECT_EQ(Core::Reg::PlatformAPI().GetVersionName(), engine::build::VERSION);
    Core::Reg::PlatformAPI().ShowToast("saved");
    EXPECT_EQ(host.toasts, Strings{"saved"});
}
