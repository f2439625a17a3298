/*
 * Checks the home screen by starting the game with a chosen date, writing stored settings, loading
 * Main again and comparing what is stored with what is shown. Loading Main again brings the
 * first-run defaults and the change of day, so those tests look only after it. GameController
 * keeps the start and end star counts across scene loads, and the progress bar tests set them
 * before the reload because the new home screen grows its bar from there. Other tests cover the
 * challenge panels, the curtain, the wallet label and the objects kept between scenes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/UserData.h"
#include "ui/GameController.h"
#include "ui/MainController.h"
#include "scenes/DialogKit.h"
#include "ui/UiFixture.h"

namespace {

using nlohmann::json;

const std::vector<std::string> FIRST_RUN_KEYS = {"PlayLevelId", "NextLevelId", "HintCount",      "HigherScore",
                                                 "NeedGuide",   "GameTime",    "LockChallenge",  "ChallengeCount",
                                                 "Year",        "Month",       "Day",            "IsFirstGame"};

class HomeScreenTest : public UiFixture {
protected:
    // Reloads the home screen and runs until the new one has been created.
    MainController* ReloadHome() {
        // The Ref turns false once the old controller is destroyed. Waiting for that too matters
        // because Instance() still gives the old one while the curtain closes. The loop ends
        // within a frame of the new controller appearing, early enough to see the bar before it
        // rises. It has no frame limit, so call it with no scene change running, as a second
        // request is ignored.
        const engine::Ref<MainController> old(MainController::Instance());
        Cmd({{"cmd", "load_scene"}, {"name", "Main"}});
        while (old || !MainController::Instance()) Frames(1);
        return MainController::Instance();
    }
    json AllFirstRunKeys() {
        json values = json::object();
        for (const auto& key : FIRST_RUN_KEYS) values[key] = Setting(key);
        return values;
    }
};

TEST_F(HomeScreenTest, AFreshInstallShowsOneHundredCoinsAndWritesTheFirstRunDefaults) {
    Launch("", "2026-12-23");
    EXPECT_EQ(Scene(), "Main");
    EXPECT_EQ(LabelText("coinText"), "100");
    const json expected = {{"PlayLevelId", 1}, {"NextLevelId", 1},    {"HintCount", 3},      {"HigherScore", 0},
                           {"NeedGuide", 1},   {"GameTime", 0},       {"LockChallenge", 1},  {"ChallengeCount", 0},
                           {"Year", 2026},     {"Month", 12},         {"Day", 23},           {"IsFirstGame", 0}};
    EXPECT_EQ(AllFirstRunKeys(), expected);
    EXPECT_TRUE(Setting("Money").is_null());  // the wallet's default is shown, not written
}

TEST_F(HomeScreenTest, TheFirstRunFlagIsWrittenAfterEveryDefault) {
    // An interrupted first run must write the defaults again: watch the order of the writes.
    Launch("", "2026-12-23");
    std::vector<std::string> written;
    // Launch has already done the first run, so the store is emptied to make the next load of Main
    // do it again with the hook in place.
    E().settings().DeleteAll();
    E().settings().onSet = [&](const std::string& key) { written.push_back(key); };
    LoadScene("Main");
    // The hook holds a reference to the local vector, so it has to go before the test returns, or
    // a later write would push into a dead object.
    E().settings().onSet = nullptr;
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "IsFirstGame");
    for (const auto& key : FIRST_RUN_KEYS) {
        EXPECT_NE(std::find(written.begin(), written.end(), key), written.end()) << key;
    }
}

TEST_F(HomeScreenTest, TheSameDayTwiceChangesNothing) {
    Launch("", "2026-12-23");
    // None of these values is a first-run default, so writing the defaults again would show in the
    // comparison.
    SetSettings({{"PlayLevelId", 4}, {"NextLevelId", 5}, {"ChallengeCount", 2}, {"LockChallenge", 0}});
    const json before = AllFirstRunKeys();
    Launch("", "2026-12-23");
    EXPECT_EQ(AllFirstRunKeys(), before);
    LoadScene("Main");
    EXPECT_EQ(AllFirstRunKeys(), before);
}

TEST_F(HomeScreenTest, AnotherCalendarDayStartsAFreshChallengeDay) {
    struct Case {
        const char* date;
        int year, month, day;
    };
    // Forward and back, by day, month and year: any difference starts a new day.
    const Case cases[] = {{"2026-12-24", 2026, 12, 24},
                          {"2026-11-23", 2026, 11, 23},
                          {"2027-12-23", 2027, 12, 23},
                          {"2025-12-23", 2025, 12, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        Launch("", "2026-12-23");
        SetSettings({{"PlayLevelId", 4}, {"NextLevelId", 5}, {"ChallengeCount", 3}, {"LockChallenge", 0}});
        Cmd({{"cmd", "set_date"}, {"date", c.date}});
        // Once Main has loaded on the other day, the level to play has moved up to the next one (4
        // becomes 5), the count has gone from 3 to 0 and the unlock has stayed.
        LoadScene("Main");
        EXPECT_EQ(Setting("PlayLevelId"), 5);
        EXPECT_EQ(Setting("NextLevelId"), 5);
        EXPECT_EQ(Setting("ChallengeCount"), 0);
        EXPECT_EQ(Setting("Year"), c.year);
        EXPECT_EQ(Setting("Month"), c.month);
        EXPECT_EQ(Setting("Day"), c.day);
        EXPECT_EQ(Setting("LockChallenge"), 0);
        // Settings outlive a Launch, so each case needs an emptied data folder to begin with a
        // first run again. The game is shut down first so that it no longer uses the folder.
        Shutdown();
        std::filesystem::remove_all(dataDir);
    }
}

TEST_F(HomeScreenTest, TheChallengeButtonOpensAPanelWhenTheChallengeCannotBeEntered) {
    struct Case {
        int locked, count;
        const char* panel;  // nullptr: the challenge opens
    };
    // The lock is looked at before the count, so 1/5 shows the locked panel and not the completed
    // one. With the lock off, 4 still enters and 5 is the first count that is refused.
    const Case cases[] = {{1, 0, "LockChallengeDialog"},
                          {1, 5, "LockChallengeDialog"},
                          {0, 4, nullptr},
                          {0, 5, "CompleteChallengeDialog"},
                          {0, 7, "CompleteChallengeDialog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.locked) + "/" + std::to_string(c.count));
        Launch();
        // No reload follows, so the button has to decide from the settings as they are at the
        // click.
        SetSettings({{"LockChallenge", c.locked}, {"ChallengeCount", c.count}, {"HigherScore", 640}});
        ASSERT_TRUE(Click("challengeButton"));
        Step(1.0f);
        if (c.panel) {
            EXPECT_EQ(Scene(), "Main");
            EXPECT_EQ(Panels(), std::vector<std::string>{c.panel});
            EXPECT_TRUE(Dialogs().empty());
            // Only the locked panel measures the player: it shows the best classic score.
            const bool locked = std::string(c.panel) == "LockChallengeDialog";
            EXPECT_EQ(Showing("scoreText"), locked);
            EXPECT_EQ(Showing("BestLabel"), locked);
            if (locked) {
                EXPECT_EQ(LabelText("scoreText"), "640");
            }
            ASSERT_TRUE(Click("btn"));
            Step(0.3f);
            EXPECT_TRUE(Panels().empty());
        } else {
            EXPECT_EQ(Scene(), "Game");
            EXPECT_EQ(GameController::Instance()->startChallengeStars, c.count);
            EXPECT_EQ(GameController::Instance()->endChallengeStars, c.count);
        }
    }
}

TEST_F(HomeScreenTest, TheProgressBarStaysStillWhileTheChallengeIsLocked) {
    Launch();
    // LockChallenge keeps its first-run value of 1. With the lock off, a start of 0 and a count of
    // 2 would make the bar grow to 2/3.
    SetSettings({{"ChallengeCount", 2}});
    GameController::Instance()->startChallengeStars = 0;
    LoadScene("Main", 2.0f);
    EXPECT_EQ(State()["home"]["challengeSlider"], 0.0);
}

TEST_F(HomeScreenTest, TheProgressBarGrowsInTwentyStepsFromWhereTheVisitBegan) {
    Launch();
    SetSettings({{"LockChallenge", 0}, {"ChallengeCount", 2}});
    GameController* progress = GameController::Instance();
    progress->startChallengeStars = 0;
    progress->endChallengeStars = 2;
    ReloadHome();
    std::vector<float> values;
    for (int frame = 0; frame < 150; ++frame) {
        const float value = State()["home"]["challengeSlider"].get<float>();
        // A value is kept only when it changes, so the frames between two rises add nothing and 21
        // entries mean the start plus twenty rises.
        if (values.empty() || std::fabs(value - values.back()) > 1e-6f) values.push_back(value);
        Frames(1);
    }
    // Twenty rises of 1/30 from 0, the last one landing on 2/3 exactly.
    ASSERT_EQ(values.size(), 21u);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_NEAR(values[i] - values[i - 1], 1.0f / 30.0f, 1e-4f) << i;
    EXPECT_FLOAT_EQ(values.back(), 2.0f / 3.0f);
    EXPECT_EQ(progress->startChallengeStars, 0);
    EXPECT_EQ(progress->endChallengeStars, 0);
}

TEST_F(HomeScreenTest, AStarLightsOnceTheBarReachesIt) {
    Launch();
    SetSettings({{"LockChallenge", 0}, {"ChallengeCount", 2}});
    GameController* progress = GameController::Instance();
    progress->startChallengeStars = 0;
    progress->endChallengeStars = 2;
    ReloadHome();
    // The stars are taken in child order, which is the order they light in. The pointers stay good
    // through the 150 frames because no scene is loaded in between.
    std::vector<const engine::Image*> stars;
    for (const auto& child : MainController::Instance()->challengeSlider->node->Children()) {
        if (child->name == "Star") stars.push_back(child->GetComponent<engine::Image>());
    }
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_FALSE(stars[0]->color == game::scenes::kit::COIN_GOLD) << "nothing is lit before the bar grows";
    Frames(150);
    EXPECT_TRUE(stars[0]->color == game::scenes::kit::COIN_GOLD);
    EXPECT_TRUE(stars[1]->color == game::scenes::kit::COIN_GOLD);
    EXPECT_FALSE(stars[2]->color == game::scenes::kit::COIN_GOLD) << "two of three levels won";
}

TEST_F(HomeScreenTest, TheProgressBarTakesOnePointSixSeconds) {
    Launch();
    SetSettings({{"LockChallenge", 0}, {"ChallengeCount", 3}});
    // Only the start is set; the goal of 3/3 follows from the stored count. From 1/3 that leaves
    // 2/3, or 1/30 for each of twenty rises, so the 2/60 expected after two frames is a single
    // rise.
    GameController::Instance()->startChallengeStars = 1;
    ReloadHome();
    Frames(2);
    EXPECT_NEAR(State()["home"]["challengeSlider"].get<float>(), 1.0f / 3.0f + 2.0f / 60.0f, 1e-4f);
    Step(1.5f);
    EXPECT_LT(State()["home"]["challengeSlider"].get<float>(), 1.0f);
    Step(0.15f);
    EXPECT_FLOAT_EQ(State()["home"]["challengeSlider"].get<float>(), 1.0f);
}

TEST_F(HomeScreenTest, TheHomeButtonsLeadToTheirScreensAndDialogs) {
    struct Case {
        const char* button;
        const char* scene;
        const char* dialog;
    };
    const Case cases[] = {{"startButton", "MainGame", nullptr},
                          {"settingBtn", "Main", "SettingDialog"},
                          {"coinBtn", "Main", "ShopDialog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Launch();
        ASSERT_TRUE(Click(c.button));
        Step(1.0f);
        EXPECT_EQ(Scene(), c.scene);
        if (c.dialog) {
            EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
        } else {
            EXPECT_TRUE(Dialogs().empty());
        }
    }
}

TEST_F(HomeScreenTest, ASceneChangeRunsBehindTheCurtainForAboutSixTenthsOfASecond) {
    Launch();
    EXPECT_FALSE(State()["curtain"].get<bool>());
    Cmd({{"cmd", "load_scene"}, {"name", "MainGame"}});
    EXPECT_TRUE(State()["curtain"].get<bool>());
    // The times add up: at 0.25 seconds the old scene still stands, at 0.35 the new one is there
    // behind the curtain, and at 0.65 the curtain is gone.
    Step(0.25f);
    EXPECT_EQ(Scene(), "Main");  // the curtain is still closing
    Step(0.1f);
    EXPECT_EQ(Scene(), "MainGame");
    EXPECT_TRUE(State()["curtain"].get<bool>());
    Step(0.3f);
    EXPECT_FALSE(State()["curtain"].get<bool>());
}

TEST_F(HomeScreenTest, ASecondSceneRequestDuringAChangeIsIgnored) {
    Launch();
    Cmd({{"cmd", "load_scene"}, {"name", "MainGame"}});
    Frames(3);
    Cmd({{"cmd", "load_scene"}, {"name", "Game"}});
    Step(1.5f);
    EXPECT_EQ(Scene(), "MainGame");
    EXPECT_FALSE(Cmd({{"cmd", "load_scene"}, {"name", "Nowhere"}}, true)["ok"].get<bool>());
}

TEST_F(HomeScreenTest, TheCoinCounterFollowsTheWallet) {
    Launch();
    SetSettings({{"Money", 40}});
    LoadScene("Main");
    EXPECT_EQ(LabelText("coinText"), "40");
    // No frame runs before the label is read, so the change has to reach it at once: 40 + 25 = 65.
    UserData::AddMoney(25);
    EXPECT_EQ(LabelText("coinText"), "65");
}

}  // namespace

namespace {

int RootsNamed(engine::Engine& e, const std::string& name) {
    int count = 0;
    // A root marked for destruction can still be in the list, so a duplicate on its way out is not
    // counted.
    for (const auto& root : e.Roots()) count += root->name == name && !root->IsDestroyPending() ? 1 : 0;
    return count;
}

TEST_F(HomeScreenTest, TheObjectsThatOutliveScenesAreMadeOncePerRun) {
    Launch();
    for (const char* scene : {"MainGame", "Main", "Game", "Main"}) {
        LoadScene(scene);
        for (const char* name : {"LoadSceneUtil", "GameController", "AudioController", "AdMediation", "AndroidAdBridge"}) {
            EXPECT_EQ(RootsNamed(E(), name), 1) << name << " after " << scene;
        }
    }
}

TEST_F(HomeScreenTest, TheShippedGameKeepsItsDebugLogQuiet) {
    // The log is switched on first so that a quiet log afterwards is the work of Launch. The
    // switch belongs to the whole process, so it is put on again for the tests that follow.
    engine::log::SetEnabled(true);
    Launch();
    EXPECT_FALSE(engine::log::IsEnabled());
    engine::log::SetEnabled(true);
}

}  // namespace
