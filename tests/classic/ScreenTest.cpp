#include "ClassicFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/MainGameUIController.h"
#include "storage/UserData.h"
#include "support/TipPanelCases.h"

using engine::Vec2;

class ScreenTest : public ClassicFixture {
protected:
    MainGameUIController& Ui() { return *Game().mainGameUIController; }
    std::vector<int> TrayIds() {
        std::vector<int> ids;
        for (const WoodyWidget* piece : Game().LiveWidgets()) ids.push_back(piece->id);
        return ids;
    }
};

TEST_F(ScreenTest, RefreshCostsSixtyCoins) {
    struct Case {
        int coins;
        bool refreshed;
        int left;
    };
    for (const Case& c : {Case{59, false, 59}, Case{60, true, 0}, Case{200, true, 140}}) {
        SCOPED_TRACE(c.coins);
        StartClassic(Record(0, {}, {{19, 0}, {19, 1}, {19, 2}}));
        Cmd({{"cmd", "settings"}, {"set", {{"MainGameRefreshDontTip", 1}}}});  // no asking first
        UserData::SetMoney(c.coins);
        const auto before = Game().LiveWidgets();
        ASSERT_TRUE(Click("refreshBtn"));
        Step(0.6f);
        EXPECT_EQ(UserData::Money(), c.left);
        const auto after = Game().LiveWidgets();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after == before, !c.refreshed);
        EXPECT_EQ(State()["coins"], c.left);
        // Short of coins, the shop opens instead.
        EXPECT_EQ(State()["dialogs"] == nlohmann::json::array({"ShopDialog"}), !c.refreshed);
    }
}

namespace {
// A node's lower and upper edges in canvas coordinates.
float BottomEdge(const engine::Node* n) { return n->TransformPoint(n->RectMin()).y; }
float TopEdge(const engine::Node* n) { return n->TransformPoint(n->RectMin() + n->Size()).y; }
}  // namespace

// The home screen's Play button shows the banner before the classic screen loads: nothing the
// player touches may sit under it, and the refresh button still takes its press.
TEST_F(ScreenTest, TheBannerCoversNeitherTheTrayNorTheRefreshButton) {
    Launch();
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"MainGameRefreshDontTip", 1}}}});
    ASSERT_TRUE(Click("startButton"));
    Step(1.5f);
    ASSERT_TRUE(State()["ads"]["banner"].get<bool>());
    const engine::Node* banner = E().Find("AdCanvas/DemoBanner");
    ASSERT_NE(banner, nullptr);
    const float bannerTop = TopEdge(banner);
    const engine::Node* panel = E().Find("Canvas/Stage/MainGameUI/BottomPanel");
    ASSERT_NE(panel, nullptr);
    std::vector<const engine::Node*> touched{panel->Find("refreshBtn"), panel->Find("TrayGroove")};
    for (const WoodyWidget* piece : Game().LiveWidgets()) touched.push_back(piece->node);
    ASSERT_EQ(touched.size(), 5u);
    for (const engine::Node* n : touched) {
        ASSERT_NE(n, nullptr);
        EXPECT_GT(BottomEdge(n), bannerTop) << n->Path();
    }
    // And the tray stays below the board.
    const float boardBottom = BottomEdge(E().Find("Canvas/Stage/MainGameUI/midImage"));
    for (const engine::Node* n : touched) EXPECT_LE(TopEdge(n), boardBottom + 0.5f) << n->Path();

    UserData::SetMoney(100);
    const auto before = Game().LiveWidgets();
    ASSERT_TRUE(Click("refreshBtn"));
    Step(0.6f);
    EXPECT_EQ(UserData::Money(), 40);
    EXPECT_NE(Game().LiveWidgets(), before);
}

// The bottom panel rests where a banner leaves it, so the screen reads the same with or without one.
TEST_F(ScreenTest, TheBottomPanelStandsAtTheSameHeightWithAndWithoutABanner) {
    std::vector<float> heights;
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner);
        Launch();
        Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}}}});
        if (banner) ASSERT_TRUE(Click("startButton"));
        else Cmd({{"cmd", "load_scene"}, {"name", "MainGame"}});
        Step(1.5f);
        ASSERT_EQ(State()["ads"]["banner"].get<bool>(), banner);
        heights.push_back(BottomEdge(E().Find("Canvas/Stage/MainGameUI/BottomPanel/refreshBtn")));
    }
    EXPECT_FLOAT_EQ(heights[0], heights[1]);
}

// A paid refresh asks first, unless the player chose not to be asked; each answer of the panel
// does what it says, and a wallet short of coins still opens the shop without asking.
TEST_F(ScreenTest, APaidRefreshAsksFirstAndThePanelsAnswersAct) {
    for (const TipPanelCase& c : TIP_PANEL_CASES) {
        SCOPED_TRACE(c.name);
        StartClassic(Record(0, {}, {{19, 0}, {19, 1}, {19, 2}}));
        Cmd({{"cmd", "settings"}, {"set", {{"MainGameRefreshDontTip", c.dontTip}}}});
        UserData::SetMoney(c.coins);
        const auto before = Game().LiveWidgets();
        ASSERT_TRUE(Click("refreshBtn"));
        Step(0.3f);
        EXPECT_EQ(State()["panels"], c.answer ? nlohmann::json({"TipPanel"}) : nlohmann::json::array());
        if (c.answer) {
            // Nothing is spent or dealt while the player decides, and the game behind takes no press.
            EXPECT_EQ(UserData::Money(), c.coins);
            EXPECT_EQ(Game().LiveWidgets(), before);
            EXPECT_FALSE(Click("refreshBtn"));
            ASSERT_TRUE(Click(c.answer));
            Step(0.6f);
            EXPECT_TRUE(State()["panels"].empty());
        }
        Step(0.3f);
        EXPECT_EQ(UserData::Money(), c.left);
        EXPECT_EQ(Game().LiveWidgets() != before, c.acted);
        EXPECT_EQ(Game().LiveWidgets().size(), 3u);
        EXPECT_EQ(State()["dialogs"] == nlohmann::json({"ShopDialog"}), c.coins < 60);
        EXPECT_EQ(Cmd({{"cmd", "settings"}, {"get", {"MainGameRefreshDontTip"}}})["values"]["MainGameRefreshDontTip"],
                  c.dontTipAfter);
    }
}

TEST_F(ScreenTest, ThePauseAndCoinButtonsOpenTheirDialogs) {
    for (const char* button : {"pauseButton", "coinBtn"}) {
        SCOPED_TRACE(button);
        StartClassic();
        ASSERT_TRUE(Click(button));
        Step(0.6f);
        EXPECT_EQ(State()["dialogs"], nlohmann::json::array({button == std::string("coinBtn") ? "ShopDialog" : "PauseDialog"}));
    }
}

TEST_F(ScreenTest, TheCoinLabelFollowsTheWallet) {
    StartClassic();
    UserData::SetMoney(321);
    const engine::Node* label = E().Find("Canvas/Stage/MainGameUI/coinBtn/coinText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "321");
}

TEST_F(ScreenTest, DuringTheTutorialOnlyThePauseButtonActsAndItGoesHome) {
    Launch();
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 1}, {"Money", 500}}}});
    LoadScene("MainGame", 1.5f);
    ASSERT_TRUE(Ui().needGuide);
    const std::vector<int> tray = TrayIds();
    Click("refreshBtn");
    Click("coinBtn");
    Step(0.6f);
    EXPECT_EQ(TrayIds(), tray);
    EXPECT_EQ(UserData::Money(), 500);
    EXPECT_TRUE(State()["dialogs"].empty());
    ASSERT_TRUE(Click("pauseButton"));
    Step(1.5f);
    EXPECT_EQ(State()["scene"], "Main");
}

TEST_F(ScreenTest, NewPiecesWaitThenSlideIn) {
    StartClassic(Record(0, {}, {{1, 0}}));
    WoodyWidget* piece = Ui().CreatNewWidget(17, 2, GameModel::Ten, 0.5f);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->posIndex, 2);
    EXPECT_EQ(piece->node->anchoredPosition, Vec2(500, -90));  // three rows high
    EXPECT_EQ(piece->oldPosition, Vec2(0, -90));
    Step(0.45f);
    EXPECT_FALSE(piece->node->ActiveSelf());
    Step(0.1f);
    EXPECT_TRUE(piece->node->ActiveSelf());
    EXPECT_GT(piece->node->anchoredPosition.x, 0.0f);
    Step(0.3f);
    EXPECT_EQ(piece->node->anchoredPosition, Vec2(0, -90));
}

TEST_F(ScreenTest, APieceRestsByItsHeightAndComesBackThereAfterAFailedDrop) {
    StartClassic(Record(0, {}, {{1, 0}, {17, 1}, {14, 2}}));
    const float expected[] = {-150, -90, -30};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Piece(i)->node->anchoredPosition, Vec2(0, expected[i])) << i;
    DragPiece(1, {0, 900});
    Step(0.3f);
    EXPECT_EQ(Piece(1)->node->anchoredPosition, Vec2(0, -90));
    EXPECT_EQ(Piece(1)->node->Parent()->name, "WidgetPosition1");
}

// A piece's press square is larger than the piece, and a short piece's square reaches down into
// the refresh button below it: a tap on the button refreshes, a tap on the square above it takes
// the piece.
TEST_F(ScreenTest, TheRefreshButtonTakesTapsInsideItselfAndThePieceAboveItTheRest) {
    struct Case {
        const char* name;
        bool onButton;  // else on the piece's square just above the button
    };
    for (const Case& c : {Case{"on the button, inside the square", true}, Case{"above the button", false}}) {
        SCOPED_TRACE(c.name);
        StartClassic(Record(0, {}, {{14, 0}, {1, 1}, {17, 2}}));  // a single row in the middle
        // Rectangles as the automation gives them, in the canvas units a pointer takes: centre, size.
        std::map<std::string, nlohmann::json> rects;
        const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& list) {
            for (const auto& n : list) {
                rects[n["path"].get<std::string>()] = n["rect"];
                walk(n["children"]);
            }
        };
        walk(Cmd({{"cmd", "nodes"}})["nodes"]);
        const nlohmann::json button = rects["Canvas/Stage/MainGameUI/BottomPanel/refreshBtn"];
        const nlohmann::json square = rects["Canvas/Stage/MainGameUI/BottomPanel/WidgetPosition1/WoodyWidget"];
        ASSERT_TRUE(button.is_array() && square.is_array());
        const auto bottom = [](const nlohmann::json& r) { return r[1].get<float>() - r[3].get<float>() * 0.5f; };
        const float buttonTop = button[1].get<float>() + button[3].get<float>() * 0.5f;
        ASSERT_LT(bottom(square), buttonTop - 20.0f) << "the square no longer reaches into the button";
        const float y = c.onButton ? (std::max(bottom(square), bottom(button)) + buttonTop) * 0.5f : buttonTop + 5.0f;
        Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", 0.0f}, {"y", y}});
        Step(0.2f);
        EXPECT_EQ(Piece(1)->node->Parent()->name == std::string("WidgetPosition1"), c.onButton);
        Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", 0.0f}, {"y", y}});
        Step(0.3f);
        EXPECT_EQ(State()["panels"], c.onButton ? nlohmann::json({"TipPanel"}) : nlohmann::json::array());
    }
}

TEST_F(ScreenTest, TheShakeStartsLateAndSettles) {
    StartClassic();
    engine::Node* stage = E().Find("Canvas/Stage");
    engine::Node* trophy = Ui().trophyImage;
    Ui().Shake(0.1f);
    Ui().Shake(0.1f);  // a second shake on top of the first still settles at the start
    Step(0.08f);
    EXPECT_FALSE(E().tweens().IsTweening(stage));
    Step(0.05f);
    EXPECT_TRUE(E().tweens().IsTweening(stage));
    EXPECT_TRUE(E().tweens().IsTweening(trophy));
    Step(1.1f);
    EXPECT_EQ(stage->anchoredPosition, Vec2(0, 0));
    EXPECT_FLOAT_EQ(trophy->localEulerAngles.z, 0.0f);
}

// A new game right after a refresh, while the old pieces still shrink: the tray ends with the new
// game's pieces only.
TEST_F(ScreenTest, ANewGameJustAfterARefreshLeavesNoStrayPiece) {
    StartClassic(Record(0, {}, {{19, 0}, {19, 1}, {19, 2}}));
    Game().RemoveAndAddBottomWidget(0.2f, false);
    Frames(2);
    Game().ResetGame();
    Step(1.2f);
    for (int slot = 0; slot < 3; ++slot) {
        const engine::Node* position = E().Find("Canvas/Stage/MainGameUI/BottomPanel/WidgetPosition" + std::to_string(slot));
        ASSERT_EQ(position->ChildCount(), 1) << slot;
        EXPECT_EQ(position->GetChild(0), Game().LiveWidgets()[size_t(slot)]->node) << slot;
    }
}

TEST_F(ScreenTest, ANewGameSlidesThePiecesAwayAndDealsAfresh) {
    StartClassic(Record(40, {{0, 0}, {5, 5}}, {{19, 0}, {19, 1}}));
    std::vector<engine::Ref<WoodyWidget>> old;
    for (WoodyWidget* piece : Game().LiveWidgets()) old.emplace_back(piece);
    Game().ResetGame();
    EXPECT_TRUE(Game().allBlock.empty());
    EXPECT_EQ(Game().score, 0);
    Step(0.4f);
    for (const auto& piece : old) EXPECT_FALSE(piece);
    Step(0.5f);
    EXPECT_EQ(Game().LiveWidgets().size(), 3u);
    ExpectBoardConsistent();
}
