// The hint, the reset button and the tray of a challenge level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Level/LevelController.h"
#include "Level/ResetBtnController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "Level/WidgetArrange.h"
#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "storage/UserData.h"

using engine::Vec2;
using Level::Scene::Widget;
using Level::Scene::WoodType;

namespace {

std::vector<Widget*> HintCopies(engine::Node* board) {
    std::vector<Widget*> copies;
    for (const auto& child : board->Children()) {
        if (auto* widget = child->GetComponent<Widget>(); widget && widget->isHint) copies.push_back(widget);
    }
    return copies;
}

}  // namespace

using HintResetTray = ChallengeFixture;

TEST_F(HintResetTray, TrayHasFourColumnsAndTwoRowsRaisedByPieceHeight) {
    Launch();
    // Heights 1, 2, 3, 4, 5, 3, 1, 2 in file order.
    BuildBare({{0}}, {{1, 2, 3, 12, 14, 19, 4, 10}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}, 800);
    struct Case {
        Vec2 at;
    };
    const std::vector<Case> cases = {{{-300, -140}}, {{-100, -110}}, {{100, -80}}, {{300, -50}},
                                     {{-300, 280}},  {{-100, 220}},  {{100, 160}}, {{300, 190}}};
    for (size_t k = 0; k < cases.size(); ++k) {
        const Widget* piece = Piece(int(k));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->node->anchoredPosition, cases[k].at) << "piece " << k;
        EXPECT_EQ(piece->oldPosition, cases[k].at) << "piece " << k;
        EXPECT_EQ(piece->node->GetChild(0)->localScale, engine::Vec3(1, 1, 1));
    }
}

TEST_F(HintResetTray, TrayWithTooFewOrTooManyPiecesStaysInItsColumns) {
    Launch();
    BuildBare({{0}}, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}, 800);
    EXPECT_EQ(Piece(2)->node->anchoredPosition, Vec2(100, -80));
    Launch();
    BuildBare({{0}}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, LevelGrid::value_type(9, 0), LevelGrid::value_type(9, 0)},
              800);
    EXPECT_EQ(Piece(8)->node->anchoredPosition, Vec2(-300, 130 + 30));
}

TEST_F(HintResetTray, HintCostsSixtyAndShowsTheNextPieceAtItsSolution) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 120));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(State()["coins"], 60);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0}));

    engine::Node* board = Controller().woodParentTransform.Get();
    const auto copies = HintCopies(board);
    ASSERT_EQ(copies.size(), 1u);
    const Widget* copy = copies[0];
    EXPECT_EQ(copy->id, 1);
    EXPECT_EQ(copy->node->GetSiblingIndex(), int(Controller().allWood.size()));
    // One frame into its turn back from 45 degrees.
    EXPECT_GT(copy->node->localEulerAngles.z, 40);
    EXPECT_LT(copy->node->localEulerAngles.z, 45);
    Step(1.1f);
    EXPECT_EQ(copy->node->anchoredPosition + copy->boxCentrePosition, CellAt(0, 0)->node->anchoredPosition);
    EXPECT_NEAR(copy->node->localEulerAngles.z, 0, 1e-3);
    EXPECT_FLOAT_EQ(copy->group->alpha, 0.5f);

    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(State()["coins"], 0);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    ASSERT_TRUE(Click("hintBtn"));
    Step(0.6f);
    EXPECT_EQ(State()["coins"], 0);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    EXPECT_EQ(State()["dialogs"], nlohmann::json({"ShopDialog"}));
}

TEST_F(HintResetTray, HintCopyIgnoresPresses) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 120));
    ASSERT_TRUE(Click("hintBtn"));
    Step(1.1f);
    Widget* copy = HintCopies(Controller().woodParentTransform.Get())[0];
    const Vec2 at = copy->node->Position().xy() + copy->boxCentrePosition;
    Cmd({{"cmd", "drag"}, {"from", {at.x, at.y}}, {"to", {at.x, at.y - 300}}});
    Step(0.3f);
    EXPECT_EQ(copy->node->Parent(), Controller().woodParentTransform.Get());
    EXPECT_EQ(CellAt(0, 0)->type, WoodType::Empty);
}

TEST_F(HintResetTray, HintChoosesAmongThePiecesOffTheBoardInTheirOrder) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 1000));
    auto takeOff = [this](int index) {
        const auto press = Challenge()["pieces"][size_t(index)]["pressAt"];
        Cmd({{"cmd", "drag"}, {"from", press}, {"to", press}, {"steps", 1}});
        Step(0.3f);
    };
    FitAtSolution(0);
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1}));
    takeOff(0);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({1, 2, 3, 0}));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1, 2}));
    // The hinted piece 1 is fitted and taken off again: it is not hinted a second time.
    FitAtSolution(1);
    takeOff(1);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({2, 3, 0, 1}));
    ASSERT_TRUE(Click("hintBtn"));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1, 2, 3, 0}));
    EXPECT_EQ(State()["coins"], 1000 - 4 * 60);
}

TEST_F(HintResetTray, HintButtonStaysOffOnceNothingIsLeftToHint) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 240));
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(Click("hintBtn")) << k;
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1, 2, 3}));
    EXPECT_FALSE(Challenge()["hintButton"]["interactable"].get<bool>());
    UserData::AddMoney(500);
    Frames(1);
    EXPECT_FALSE(Challenge()["hintButton"]["interactable"].get<bool>());
    EXPECT_FALSE(Click("hintBtn"));
    EXPECT_EQ(State()["coins"], 500);
    // Nothing left: a hint asked for anyway (the tip panel's OK) charges nothing.
    Controller().Hint();
    EXPECT_EQ(State()["coins"], 500);
}

TEST_F(HintResetTray, HintWithoutCoinsOpensTheShop) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 59));
    ASSERT_TRUE(Click("hintBtn"));
    Step(0.6f);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json::array());
    EXPECT_EQ(State()["coins"], 59);
    EXPECT_EQ(State()["dialogs"], nlohmann::json({"ShopDialog"}));
}

TEST_F(HintResetTray, ResetSendsEveryFittedPieceBackAndFreesItsCells) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 120));
    ASSERT_TRUE(Click("hintBtn"));
    for (int k : {1, 2, 3}) FitAtSolution(k);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0}));
    ASSERT_TRUE(Click("resetBtn"));
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0, 1, 2, 3}));
    EXPECT_TRUE(Level::ResetBtnController::Instance()->onGridWidgetList.empty());
    for (const auto& wood : Controller().allWood) EXPECT_NE(wood->type, WoodType::Full) << wood->node->name;
    Step(0.3f);
    for (int k : {1, 2, 3}) {
        const Widget* piece = Piece(k);
        EXPECT_EQ(piece->node->Parent(), Controller().widgetParentTransform.Get());
        EXPECT_EQ(piece->node->anchoredPosition, piece->oldPosition);
        EXPECT_TRUE(piece->staticChild->ActiveSelf());
    }
    EXPECT_EQ(HintCopies(Controller().woodParentTransform.Get()).size(), 1u);
    EXPECT_EQ(State()["coins"], 60);
}

TEST_F(HintResetTray, ResetOfAPieceAlreadyBackInTheTrayLeavesItThere) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6));
    FitAtSolution(1);
    const auto press = Challenge()["pieces"][1]["pressAt"];
    Cmd({{"cmd", "drag"}, {"from", press}, {"to", press}, {"steps", 1}});
    Step(0.3f);
    ASSERT_EQ(Level::ResetBtnController::Instance()->onGridWidgetList.size(), 1u);
    ASSERT_TRUE(Click("resetBtn"));
    Step(0.3f);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0, 2, 3, 1}));
    EXPECT_EQ(Piece(1)->node->anchoredPosition, Piece(1)->oldPosition);
}
