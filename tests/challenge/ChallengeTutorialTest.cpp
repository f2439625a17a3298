// The challenge tutorial on the shipped level 0: free hints, the hand, and its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Level/ChallengeGuideCtrl.h"
#include "Level/ChallengeGuideHand.h"
#include "Level/LevelController.h"
#include "Level/Scene/Widget.h"
#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/Dialog.h"

using engine::Vec2;

namespace {

nlohmann::json FirstVisit(int coins = 100) {
    nlohmann::json settings = ChallengeFixture::Progress(8, 8, coins, 1);
    settings["IsFirstPlayChallenge"] = 0;
    return settings;
}

}  // namespace

class ChallengeTutorial : public ChallengeFixture {
  protected:
    Level::ChallengeGuideHand* Hand() {
        engine::Node* hand = Controller().challengeGuideCtrl->hand.Get();
        return hand ? hand->GetComponent<Level::ChallengeGuideHand>() : nullptr;
    }
    bool HandShown() { return Hand() && Hand()->handIamge->IsEnabled(); }
    Vec2 TrayPlace(int index) {
        return Controller().widgetParentTransform->anchoredPosition + Piece(index)->node->anchoredPosition;
    }
};

TEST_F(ChallengeTutorial, FirstPieceIsHintedFreeAndTheHandStrokesToItsCell) {
    OpenShipped(FirstVisit());
    EXPECT_TRUE(Controller().isGuideState);
    EXPECT_EQ(Controller().levelId, 0);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json::array({0}));
    EXPECT_EQ(State()["coins"], 100);
    ASSERT_NE(Hand(), nullptr);
    EXPECT_EQ(Hand()->node->Parent(), E().Find("Canvas"));
    const Vec2 start = TrayPlace(0);
    const Vec2 end = Controller().CellPoint(*CellAt(Piece(0)->woodRowIndex, Piece(0)->woodColumnIndex));
    EXPECT_EQ(Hand()->startPos, start);
    EXPECT_EQ(Hand()->endPos, end);
    // Over four seconds it leaves the tray place twice, one stroke of 1.9 s apart, and gets to
    // the cell each time.
    // It presses before it sets off and lets go before it comes back.
    std::vector<double> departures;
    int arrivals = 0;
    Vec2 last = Hand()->node->anchoredPosition;
    auto sprite = [this] { return Hand()->handIamge->sprite ? Hand()->handIamge->sprite->name : std::string(); };
    for (int frame = 0; frame < 240; ++frame) {
        Frames(1);
        const Vec2 now = Hand()->node->anchoredPosition;
        if (last == start && now != start) {
            departures.push_back(E().Time());
            EXPECT_EQ(sprite(), "guide_hand_click");
        }
        if (last != end && now == end) ++arrivals;
        if (last == end && now != end) {
            EXPECT_EQ(sprite(), "guide_hand");
        }
        last = now;
    }
    ASSERT_EQ(departures.size(), 2u);
    EXPECT_NEAR(departures[1] - departures[0], 1.9, 1.5 / 60);
    EXPECT_EQ(arrivals, 2);
}

TEST_F(ChallengeTutorial, OnlyHintedPiecesMoveAndTheHandHidesWhileOneIsHeld) {
    OpenShipped(FirstVisit());
    const auto pieces = Challenge()["pieces"];
    // Piece 1 has not been shown yet: a press neither lifts it nor hides the hand.
    Cmd({{"cmd", "pointer"},
         {"phase", "down"},
         {"x", pieces[1]["pressAt"][0]},
         {"y", pieces[1]["pressAt"][1]}});
    EXPECT_TRUE(Piece(1)->staticChild->ActiveSelf());
    EXPECT_TRUE(HandShown());
    Cmd({{"cmd", "pointer"},
         {"phase", "up"},
         {"x", pieces[1]["pressAt"][0]},
         {"y", pieces[1]["pressAt"][1]}});

    DragPiece(0, {0, -900}, false);
    EXPECT_FALSE(Piece(0)->staticChild->ActiveSelf());
    EXPECT_FALSE(HandShown());
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", 0}, {"y", -900}});
    EXPECT_TRUE(HandShown());
    Step(0.3f);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0, 1, 2, 3}));
}

TEST_F(ChallengeTutorial, FittingAPieceAnywhereMovesTheTutorialOn) {
    OpenShipped(FirstVisit());
    Level::Scene::Widget* first = Piece(0);
    ASSERT_EQ(first->id, 5);  // 11 / 10: it also fits one column to the left of its place
    const Vec2 elsewhere = CellCentre(Challenge(), first->woodRowIndex, first->woodColumnIndex - 1);
    const engine::Ref<engine::Node> oldHand = Hand()->node;
    DragPiece(0, elsewhere);
    EXPECT_TRUE(Challenge()["pieces"][0]["onBoard"].get<bool>());
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    Frames(1);
    EXPECT_FALSE(oldHand);
    ASSERT_NE(Hand(), nullptr);
    EXPECT_EQ(Hand()->startPos, TrayPlace(1));
    EXPECT_FALSE(Piece(1)->IsGuideLocked());
    EXPECT_TRUE(Piece(2)->IsGuideLocked());
}

TEST_F(ChallengeTutorial, HintButtonHintsTheNextPieceFree) {
    OpenShipped(FirstVisit(100));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    EXPECT_EQ(State()["coins"], 100);
}

// Whatever the player does once the tutorial's last piece is in (its dialog gone without leaving
// the screen, a fitted piece picked up and fitted again, alone or twice), the tutorial never pays
// out as a won daily level.
TEST_F(ChallengeTutorial, AFinishedTutorialNeverPaysOutWhateverFollows) {
    for (const int refits : {1, 2}) {
        SCOPED_TRACE(refits);
        OpenShipped(FirstVisit(100));
        for (int k = 0; k < 4; ++k) FitAtSolution(k);
        Step(0.8f);
        ASSERT_EQ(State()["dialogs"], nlohmann::json({"WinGuideDialog"}));
        Dialog<>::CloseAllDialogs();
        Step(0.6f);
        ASSERT_EQ(State()["dialogs"], nlohmann::json::array());
        for (int k = 0; k < refits; ++k) {
            FitAtSolution(3);
            Step(0.6f);
        }
        EXPECT_EQ(State()["dialogs"], nlohmann::json::array());
        EXPECT_EQ(State()["coins"], 100);
        EXPECT_EQ(Setting("PlayLevelId"), 8);
        EXPECT_EQ(Setting("ChallengeCount"), 1);
        EXPECT_EQ(Setting("IsFirstPlayChallenge"), 1);
    }
}

TEST_F(ChallengeTutorial, FinishingStoresItDoneWithoutCoinsOrProgress) {
    OpenShipped(FirstVisit(100));
    for (int k = 0; k < 4; ++k) FitAtSolution(k);
    EXPECT_FALSE(Controller().isGuideState);
    EXPECT_EQ(Setting("IsFirstPlayChallenge"), 1);
    Frames(1);
    EXPECT_EQ(Hand(), nullptr);
    Step(1.0f);
    EXPECT_EQ(State()["dialogs"], nlohmann::json({"WinGuideDialog"}));
    EXPECT_EQ(State()["coins"], 100);
    EXPECT_EQ(Setting("PlayLevelId"), 8);
    EXPECT_EQ(Setting("ChallengeCount"), 1);

    // The next visit plays the stored level with pieces that move at once.
    LoadScene("Game");
    EXPECT_EQ(Controller().levelId, 8);
    EXPECT_FALSE(Controller().isGuideState);
    EXPECT_EQ(Controller().challengeGuideCtrl->hand.Get(), nullptr);
    for (int k = 0; k < Controller().level.PieceCount(); ++k) {
        EXPECT_FALSE(Piece(k)->IsGuideLocked());
        EXPECT_FALSE(Piece(k)->lockDrag);
    }
}
