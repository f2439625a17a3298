// What the player sees and hears on the result screens and the classic screen: the win's stars,
// the day's third win telling what is still open, a click under every button.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/WinDialog.h"

namespace {

using Json = nlohmann::json;
using Strings = std::vector<std::string>;

class ScreenFeedbackTest : public ChallengeFixture {
  protected:
    Strings Dialogs() { return State()["dialogs"].get<Strings>(); }
    // Fits every piece of the level on screen where its file puts it.
    void WinTheLevel() {
        const size_t pieces = Challenge()["pieces"].size();
        for (size_t piece = 0; piece < pieces; ++piece) FitAtSolution(int(piece));
    }
    std::string LabelUnder(const std::string& dialog, const std::string& name) {
        engine::Node* node = E().Find(dialog + "/Frame/" + name);
        auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "";
    }
};

TEST_F(ScreenFeedbackTest, AWonLevelLightsItsStarsOneAfterAnother) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6));
    WinTheLevel();
    Step(0.2f);
    WinDialog* dialog = E().Find("WinDialog") ? E().Find("WinDialog")->GetComponent<WinDialog>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->stars.size(), 3u);
    auto lit = [&](size_t i) {
        const engine::Image* star = dialog->stars[i].Get();
        return star && star->sprite && star->sprite->name == WinDialog::LIT_STAR_SPRITE;
    };
    // The frame each star lights in, left to right, each after the one before it.
    std::vector<long> litAt(3, -1);
    for (int frame = 0; frame < 120; ++frame) {
        for (size_t i = 0; i < 3; ++i) {
            if (litAt[i] < 0 && lit(i)) litAt[i] = E().FrameCount();
        }
        Frames(1);
    }
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(litAt[i], 0) << "never lit";
        EXPECT_EQ(dialog->stars[i]->color, engine::Color::White()) << "shows the gold as painted";
        if (i > 0) {
            EXPECT_GT(litAt[i], litAt[i - 1]);
        }
    }
}

// The message is checked against the game itself: the home screen must let the player into as
// many more puzzles today as the dialog says are open, and then no more.
TEST_F(ScreenFeedbackTest, TheDaysThirdWinSaysTrulyHowManyPuzzlesAreStillOpen) {
    OpenShipped(Progress(7, 8, 100, 2));
    WinTheLevel();
    Step(0.8f);
    ASSERT_EQ(Dialogs(), Strings{"CompletedChallengeDialog"});
    const std::string message = LabelUnder("CompletedChallengeDialog", "Message");
    std::smatch number;
    ASSERT_TRUE(std::regex_search(message, number, std::regex("([0-9]+) bonus puzzle"))) << message;
    const int promised = std::stoi(number[1]);
    int entered = 0;
    for (int visit = 0; visit < 8; ++visit) {
        LoadScene("Main");
        ASSERT_TRUE(Click("challengeButton"));
        Step(1.5f);
        if (State()["scene"] != "Game") break;
        ++entered;
        WinTheLevel();
        Step(0.8f);
        EXPECT_EQ(Dialogs(), Strings{"WinDialog"}) << "a bonus puzzle ends with the ordinary win";
    }
    EXPECT_EQ(entered, promised) << message;
    EXPECT_EQ(State()["panels"], Json({"CompleteChallengeDialog"}));
}

TEST_F(ScreenFeedbackTest, EveryButtonOfTheClassicScreenClicks) {
    for (const char* button : {"pauseButton", "refreshBtn", "coinBtn"}) {
        SCOPED_TRACE(button);
        Launch();
        Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"Money", 100}}}});
        LoadScene("MainGame", 1.0f);
        State();
        ASSERT_TRUE(Click(button));
        const Strings played = State()["audio"]["played"].get<Strings>();
        EXPECT_NE(std::find(played.begin(), played.end(), "Click"), played.end());
    }
}

}  // namespace
