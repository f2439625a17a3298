// The hint, the reset button and the tray of a challenge level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Level/LevelController.h"
#include "Level/ResetBtnController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "Level/WidgetArrange.h"
#include "art/PieceGlow.h"
#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "storage/UserData.h"

using engine::Vec2;
using Level::Scene::Widget;
using Level::Scene::WoodType;

namespace {

// Drives a challenge level through clicks, drags and stepped time, then reads the outcome back
// from the controller, the saved state and the scene nodes. Most cases open the same small level
// with a chosen number of coins, buy hints, fit pieces or reset, and compare the list of pieces
// off the board with the list of hinted indexes. The hint's see-through copy is found by walking
// the board's children for a Widget flagged isHint. Animations need time to pass before positions
// are read, so a Step stands between an action and such a check. The remaining cases measure tray
// layout and the glow picture.
std::vector<Widget*> HintCopies(engine::Node* board) {
    std::vector<Widget*> copies;
    for (const auto& child : board->Children()) {
        if (auto* widget = child->GetComponent<Widget>(); widget && widget->isHint) copies.push_back(widget);
    }
    return copies;
}

}  // namespace

// These cases buy hints straight away, as a player who chose not to be asked; the asking panel
// has tests of its own.
class HintResetTray : public ChallengeFixture {
protected:
    // Hides the fixture's function of the same name, so an unqualified Progress call in this suite
    // gets the flag as well. Without it a click on the hint button would open the tip panel, and
    // the hinted list would still be empty when it is checked.
    static nlohmann::json Progress(int playLevelId, int nextLevelId, int coins = 100, int challengeCount = 0) {
        nlohmann::json settings = ChallengeFixture::Progress(playLevelId, nextLevelId, coins, challengeCount);
        settings["ChallengeGameRefreshDontTip"] = 1;
        return settings;
    }
};

TEST_F(HintResetTray, TrayHasFourColumnsAndTwoRowsRaisedByPieceHeight) {
    Launch();
    // Heights 1, 2, 3, 4, 5, 3, 1, 2 in file order.
    BuildBare({{0}}, {{1, 2, 3, 12, 14, 19, 4, 10}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}, 800);
    struct Case {
        Vec2 at;
    };
    // Columns stand at x = -300, -100, 100 and 300. The first row's y is -170 + 30 per unit of
    // height and the second row's is 130 + 30 per unit: a piece 3 high gives -170 + 90 = -80 in
    // the first row and 130 + 90 = 220 in the second.
    const std::vector<Case> cases = {{{-300, -140}}, {{-100, -110}}, {{100, -80}}, {{300, -50}},
                                     {{-300, 280}},  {{-100, 220}},  {{100, 160}}, {{300, 190}}};
    for (size_t k = 0; k < cases.size(); ++k) {
        const Widget* piece = Piece(int(k));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->node->anchoredPosition, cases[k].at) << "piece " << k;
        // oldPosition is the home a piece goes back to after a reset, so it has to agree with the
        // place the layout gave it.
        EXPECT_EQ(piece->oldPosition, cases[k].at) << "piece " << k;
        EXPECT_EQ(piece->node->GetChild(0)->localScale, engine::Vec3(1, 1, 1));
    }
}

TEST_F(HintResetTray, TrayWithTooFewOrTooManyPiecesStaysInItsColumns) {
    Launch();
    BuildBare({{0}}, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}, 800);
    // Three pieces keep the places they would have in a full tray and are not centred: the third,
    // 3 high, is still at x = 100, y = -170 + 90 = -80.
    EXPECT_EQ(Piece(2)->node->anchoredPosition, Vec2(100, -80));
    Launch();
    BuildBare({{0}}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, LevelGrid::value_type(9, 0), LevelGrid::value_type(9, 0)},
              800);
    // The ninth piece wraps to the first column (8 % 4 = 0) but stays in the second row, as no
    // third row is opened. It shares that column with piece 4.
    EXPECT_EQ(Piece(8)->node->anchoredPosition, Vec2(-300, 130 + 30));
}

TEST_F(HintResetTray, HintCostsSixtyAndShowsTheNextPieceAtItsSolution) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 120));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(State()["coins"], 60);
    // The list holds piece indexes from 0, while the copy's id checked below is the catalogue
    // number. The first piece here has index 0 and id 1.
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json::array({0}));

    engine::Node* board = Controller().woodParentTransform.Get();
    const auto copies = HintCopies(board);
    ASSERT_EQ(copies.size(), 1u);
    const Widget* copy = copies[0];
    EXPECT_EQ(copy->id, 1);
    // Exactly as many siblings come before the copy as there are cells, so it follows the cells in
    // the board's order instead of being slipped in among them.
    EXPECT_EQ(copy->node->GetSiblingIndex(), int(Controller().allWood.size()));
    // One frame into its turn back from 45 degrees.
    EXPECT_GT(copy->node->localEulerAngles.z, 40);
    EXPECT_LT(copy->node->localEulerAngles.z, 45);
    // Longer than the copy's turn, so the checks after it see the resting pose.
    Step(1.1f);
    // The copy's own origin need not be a cell centre. Adding boxCentrePosition gives the point
    // that has to coincide with the cell of its solution.
    EXPECT_EQ(copy->node->anchoredPosition + copy->boxCentrePosition, CellAt(0, 0)->node->anchoredPosition);
    EXPECT_NEAR(copy->node->localEulerAngles.z, 0, 1e-3);
    EXPECT_FLOAT_EQ(copy->group->alpha, 0.5f);

    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(State()["coins"], 0);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    // The button can still be pressed with an empty purse: the third click succeeds, charges
    // nothing, hints nothing and opens the shop.
    ASSERT_TRUE(Click("hintBtn"));
    Step(0.6f);
    EXPECT_EQ(State()["coins"], 0);
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1}));
    EXPECT_EQ(State()["dialogs"], nlohmann::json({"ShopDialog"}));
}

// The hinted piece is marked in the tray, and only while it waits there: not while it lies on the
// board, again once a reset sends it back. The mark lies under its tiles and breathes.
TEST_F(HintResetTray, TheHintedPieceIsMarkedWhileItWaitsInTheTray) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 1000));
    // A piece that was not hinted has no mark at all, so the pointer is tested before asking
    // whether the mark is active.
    auto shown = [](const Widget* piece) { return piece->HintMark() && piece->HintMark()->ActiveInHierarchy(); };
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Piece(k)->HintMark(), nullptr) << "piece " << k;
    FitAtSolution(0);
    ASSERT_TRUE(Click("hintBtn"));  // hints piece 1, the first off the board
    EXPECT_FALSE(Piece(0)->HintMark());
    const Widget* hinted = Piece(1);
    ASSERT_TRUE(shown(hinted));
    // The mark hangs under staticChild and comes first among its children, which puts it behind
    // the tiles that follow it.
    EXPECT_EQ(hinted->HintMark()->Parent(), hinted->staticChild);
    EXPECT_EQ(hinted->HintMark()->GetSiblingIndex(), 0);
    for (int k : {2, 3}) EXPECT_FALSE(Piece(k)->HintMark()) << "piece " << k;
    // Reads the colour afresh on each call, so two calls with a Step between them show whether the
    // mark is pulsing.
    auto alpha = [&] { return hinted->HintMark()->GetComponent<engine::Image>()->color.a; };
    const float before = alpha();
    Step(0.4f);
    EXPECT_NE(alpha(), before);
    EXPECT_GE(alpha(), 0.45f - 1e-4f);

    // The moments are a sequence, not separate cases: each starts from the state the one before it
    // left. The reset needs the fitted piece, and the press needs that piece back in the tray.
    struct Moment {
        const char* what;
        std::function<void()> act;
        bool marked;
    } moments[] = {
        {"fitted on the board", [&] { FitAtSolution(1); }, false},
        {"sent back by the reset",
         [&] {
             Click("resetBtn");
             Step(0.3f);
         },
         true},
        {"held",
         [&] {
             // Read only now, because the reset has just moved the piece and an earlier press
             // point would miss it.
             const auto press = Challenge()["pieces"][1]["pressAt"];
             // No matching release is sent, so the piece is still in hand when its mark is
             // checked.
             Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press[0]}, {"y", press[1]}});
             Step(0.2f);
         },
         false},
    };
    for (const Moment& moment : moments) {
        moment.act();
        EXPECT_EQ(shown(hinted), moment.marked) << moment.what;
    }
}

// The mark's picture: a bright rim hugging the cells, a halo fading out by the margin, nothing
// beyond it; the rim runs on across the seam between two cells.
TEST(PieceGlow, HugsTheShapeAndFadesByTheMargin) {
    // An L of three cells in a 2 by 2 box, with cells of 56 pixels and a margin of 24 on every
    // side. The picture is therefore 2 * 56 + 2 * 24 = 160 pixels each way.
    const auto glow = game::art::PaintPieceGlow({{1, 1}, {1, 0}}, 56, 24);
    ASSERT_EQ(glow->width, 2 * 56 + 48);
    ASSERT_EQ(glow->height, 2 * 56 + 48);
    // Alpha is the top byte of the 32-bit pixel.
    auto alpha = [&](int x, int y) { return int(glow->At(x, y) >> 24); };
    // The cells begin at pixel 24, so y = 22 is two pixels outside the top edge and y = 12 is
    // halfway through the margin. The first cell's middle is 24 + 28 = 52, the seam lies at 24 +
    // 56 = 80 and the empty corner's middle is at 108. Both ends of a range are allowed, so 0 to 0
    // demands a fully clear pixel.
    struct Case {
        const char* what;
        int x, y;
        int low, high;
    } cases[] = {
        {"the rim above the first cell", 24 + 28, 22, 200, 255},
        {"the rim above the seam between the top cells", 24 + 56, 22, 200, 255},
        {"halfway out", 24 + 28, 12, 20, 160},
        {"past the margin", 2, 2, 0, 0},
        {"the empty corner's middle", 24 + 56 + 28, 24 + 56 + 28, 0, 120},
        {"deep under a tile", 24 + 28, 24 + 28, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_GE(alpha(c.x, c.y), c.low) << c.what;
        EXPECT_LE(alpha(c.x, c.y), c.high) << c.what;
    }
}

TEST_F(HintResetTray, HintCopyIgnoresPresses) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 120));
    ASSERT_TRUE(Click("hintBtn"));
    Step(1.1f);
    Widget* copy = HintCopies(Controller().woodParentTransform.Get())[0];
    // The press is aimed at the middle of the copy's box, so a copy that did take presses would be
    // picked up here.
    const Vec2 at = copy->node->Position().xy() + copy->boxCentrePosition;
    Cmd({{"cmd", "drag"}, {"from", {at.x, at.y}}, {"to", {at.x, at.y - 300}}});
    Step(0.3f);
    EXPECT_EQ(copy->node->Parent(), Controller().woodParentTransform.Get());
    // The copy shows a solution without occupying it: the cell beneath stays Empty and a real
    // piece can still be fitted there.
    EXPECT_EQ(CellAt(0, 0)->type, WoodType::Empty);
}

TEST_F(HintResetTray, HintChoosesAmongThePiecesOffTheBoardInTheirOrder) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 1000));
    // Pressing and releasing on the same spot takes a fitted piece off the board. The press point
    // is looked up inside the lambda because it changes as the piece moves.
    auto takeOff = [this](int index) {
        const auto press = Challenge()["pieces"][size_t(index)]["pressAt"];
        Cmd({{"cmd", "drag"}, {"from", press}, {"to", press}, {"steps", 1}});
        Step(0.3f);
    };
    FitAtSolution(0);
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1}));
    takeOff(0);
    // allWidget lists the pieces off the board. A piece that comes back joins at the end, so piece
    // 0 now waits behind 1, 2 and 3, and the next hint goes to 2.
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({1, 2, 3, 0}));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1, 2}));
    // The hinted piece 1 is fitted and taken off again: it is not hinted a second time.
    FitAtSolution(1);
    takeOff(1);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({2, 3, 0, 1}));
    // With the order 2, 3, 0, 1 and pieces 1 and 2 already hinted, these two clicks pass over 2,
    // choose 3 and then 0, and leave 1 alone.
    ASSERT_TRUE(Click("hintBtn"));
    ASSERT_TRUE(Click("hintBtn"));
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({1, 2, 3, 0}));
    EXPECT_EQ(State()["coins"], 1000 - 4 * 60);
}

TEST_F(HintResetTray, HintButtonStaysOffOnceNothingIsLeftToHint) {
    // 240 coins pay for exactly four hints at 60 each, one for each of the four pieces.
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 240));
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(Click("hintBtn")) << k;
    EXPECT_EQ(Challenge()["hinted"], nlohmann::json({0, 1, 2, 3}));
    EXPECT_FALSE(Challenge()["hintButton"]["interactable"].get<bool>());
    // Fresh coins rule out an empty purse as the reason the button is off. The frame after it
    // gives the button a chance to update.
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
    // One coin short of the price of 60, the nearest amount that has to be refused.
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
    // Piece 0 stays in the tray because it was hinted but not fitted, so the reset has to put the
    // others back around a piece it must not move.
    for (int k : {1, 2, 3}) FitAtSolution(k);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json::array({0}));
    ASSERT_TRUE(Click("resetBtn"));
    // Checked before any time passes: the list and the cells are put right within the click, and
    // the pieces take the following Step to travel home.
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0, 1, 2, 3}));
    EXPECT_TRUE(Level::ResetBtnController::Instance()->onGridWidgetList.empty());
    // Compared with Full and not with Empty, since the board also has outside and pre-filled
    // places whose types a reset leaves alone.
    for (const auto& wood : Controller().allWood) EXPECT_NE(wood->type, WoodType::Full) << wood->node->name;
    Step(0.3f);
    for (int k : {1, 2, 3}) {
        const Widget* piece = Piece(k);
        EXPECT_EQ(piece->node->Parent(), Controller().widgetParentTransform.Get());
        EXPECT_EQ(piece->node->anchoredPosition, piece->oldPosition);
        EXPECT_TRUE(piece->staticChild->ActiveSelf());
    }
    // The reset takes back neither the bought hint nor its price: the copy stays and the coins
    // remain at 120 - 60 = 60.
    EXPECT_EQ(HintCopies(Controller().woodParentTransform.Get()).size(), 1u);
    EXPECT_EQ(State()["coins"], 60);
}

TEST_F(HintResetTray, ResetOfAPieceAlreadyBackInTheTrayLeavesItThere) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6));
    FitAtSolution(1);
    const auto press = Challenge()["pieces"][1]["pressAt"];
    Cmd({{"cmd", "drag"}, {"from", press}, {"to", press}, {"steps", 1}});
    Step(0.3f);
    // Taking a piece off by hand leaves it on the reset list, so the reset meets a piece that is
    // already home. It must not enter allWidget a second time or lose its place at the end.
    ASSERT_EQ(Level::ResetBtnController::Instance()->onGridWidgetList.size(), 1u);
    ASSERT_TRUE(Click("resetBtn"));
    Step(0.3f);
    EXPECT_EQ(Challenge()["allWidget"], nlohmann::json({0, 2, 3, 1}));
    EXPECT_EQ(Piece(1)->node->anchoredPosition, Piece(1)->oldPosition);
}

namespace {

// Starts inside out, with left above right and bottom above top, so the first point added sets all
// four sides.
struct Bounds {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    void Add(engine::Vec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void AddRect(const engine::Node& node) {
        const Vec2 min = node.RectMin(), max = min + node.Size();
        // All four corners are transformed, since under a rotation the extremes may come from any
        // of them.
        for (Vec2 corner : {min, max, Vec2{min.x, max.y}, Vec2{max.x, min.y}}) Add(node.TransformPoint(corner));
    }
};

// Everything drawn under node (not a clear touch area, nor a shadow's soft margin), where it is.
void AddDrawn(const engine::Node& node, Bounds& bounds) {
    // Returning here drops the whole subtree, while a clear or disabled image below leaves out
    // just that node and still visits its children.
    if (!node.ActiveInHierarchy() || node.name.find("Shadow") != std::string::npos) return;
    const auto* image = node.GetComponent<engine::Image>();
    if (image && image->IsEnabled() && image->color.a > 0.01f) bounds.AddRect(node);
    for (const auto& child : node.Children()) AddDrawn(*child, bounds);
}

}  // namespace

// Every shipped level's pieces, however tall, lie wholly on the canvas and clear of the board's
// cells, and the tray itself lies on the canvas.
TEST_F(HintResetTray, EveryShippedLevelsTrayLiesOnScreenUnderTheBoard) {
    constexpr float MARGIN = 40.0f;  // canvas units: a finger's breadth from the edge
    Launch();
    // Counts up until a file is missing, so the level numbers have to run on without a gap. Level
    // 0, the tutorial, is not visited.
    for (int id = 1; std::filesystem::exists(std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets" / "Levels" /
                                              ("level_" + std::to_string(id) + ".json"));
         ++id) {
        SCOPED_TRACE(id);
        Open(Progress(id, id + 1));
        Frames(2);
        engine::Node* tray = E().Find("Canvas/Tray");
        engine::Node* board = E().Find("Canvas/Board");
        ASSERT_TRUE(tray && board);
        Bounds trayRect, boardRect, cells, pieces;
        trayRect.AddRect(*tray);
        boardRect.AddRect(*board);
        AddDrawn(*board, cells);
        // The canvas is 1080 by 1920 units with its origin in the middle, hence the limits of 540
        // to either side and 960 below.
        EXPECT_GE(trayRect.bottom, -960.0f);
        EXPECT_LE(trayRect.top, boardRect.bottom);
        EXPECT_GE(trayRect.left, -540.0f);
        EXPECT_LE(trayRect.right, 540.0f);
        // Piece returns null past the last index, which ends the loop whatever number of pieces
        // the level has.
        for (int k = 0; Piece(k); ++k) AddDrawn(*Piece(k)->node, pieces);
        EXPECT_GE(pieces.bottom, -960.0f + MARGIN);
        // Measured against the lowest drawn cell and not the board's rectangle, which may reach
        // further down than its cells.
        EXPECT_LE(pieces.top, cells.bottom - MARGIN);
        EXPECT_GE(pieces.left, -540.0f);  // a five-long piece in an outer column nearly fills it
        EXPECT_LE(pieces.right, 540.0f);
    }
}
