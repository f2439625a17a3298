// Fitting pieces on a challenge board, taking them off again, the ghost, and winning a level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Level/LevelController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "ui/GameController.h"

using engine::Vec2;
using Level::Scene::Widget;
using Level::Scene::Wood;
using Level::Scene::WoodType;

namespace {

// Centres on the bare SMALL_GRID board, which stands at the origin.
Vec2 Centre(int row, int column) {
    // Row 1, column 2 is the origin, neighbours are 118 apart and y grows upwards: row 0, column 3
    // gives (118, 118).
    return {118.0f * float(column) - 236.0f, 118.0f - 118.0f * float(row)};
}

// The point d1 from a and d2 from b, on the upper side of the line through them.
Vec2 Between(Vec2 a, Vec2 b, float d1, float d2) {
    // Intersects the circle of radius d1 round a with that of radius d2 round b. They must meet:
    // with d1 + d2 below span the root is taken of a negative number and the point is unusable.
    // For centres 118 apart and distances 50 and 70, along is (2500 - 4900 + 13924) / 236, about
    // 48.8, and up is about 10.8.
    const float span = Vec2::Distance(a, b);
    const float along = (d1 * d1 - d2 * d2 + span * span) / (2 * span);
    const float up = std::sqrt(d1 * d1 - along * along);
    const Vec2 unit = (b - a) / span;
    return a + unit * along + Vec2{-unit.y, unit.x} * up;
}

std::vector<int> Types(const Level::LevelController& controller) {
    std::vector<int> types;
    for (const auto& wood : controller.allWood) types.push_back(int(wood->type));
    return types;
}

}  // namespace

using LevelPlay = ChallengeFixture;

// A drop close to a cell takes that cell outright, even the filled one at row 1, column 1 from 43
// units away. Further out the cells in reach are candidates, and the last in order that fits is
// expected, not the nearest: 50 from column 2 and 70 from column 3 gives column 3. At 74 units no
// cell qualifies and the answer is null.
TEST_F(LevelPlay, DropPicksTheNearCellOrTheLastFittingCandidate) {
    Launch();
    Level::LevelController* controller = BuildBare(SMALL_GRID, SMALL_PIECES);
    Widget* single = Piece(0);
    CellAt(0, 4)->type = WoodType::Full;
    struct Case {
        const char* name;
        Vec2 point;
        Wood* answer;
    };
    const std::vector<Case> cases = {
        {"on a centre", Centre(0, 2), CellAt(0, 2)},
        {"43 units off, no fit test", Centre(1, 1) + Vec2{43, 0}, CellAt(1, 1)},
        {"nearer candidate first in order, later one fits too", Between(Centre(0, 2), Centre(0, 3), 50, 70),
         CellAt(0, 3)},
        {"nearer candidate second in order", Between(Centre(0, 2), Centre(0, 3), 70, 50), CellAt(0, 3)},
        {"later candidate full", Between(Centre(0, 3), Centre(0, 4), 50, 70), CellAt(0, 3)},
        {"full candidate passed over", Between(Centre(0, 4), Centre(1, 4), 60, 60), CellAt(1, 4)},
        {"no candidate fits", Between(Centre(0, 1), Centre(1, 1), 60, 60), nullptr},
        {"candidates stop at 74", Centre(0, 0) + Vec2{0, 74}, nullptr},
        {"far from the board", {900, 900}, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(controller->GetHintWood(single, c.point), c.answer) << c.name;
}

// The drop lies 30 from the filled cell and 50 from the empty one moved beside it. The cell is
// chosen first and the fit tested afterwards, so CombineWidget refuses instead of falling back to
// the neighbour, and neither the cells nor the tray may change.
TEST_F(LevelPlay, DirectHitWhereThePieceDoesNotFitFailsDespiteAFittingCandidate) {
    Launch();
    Level::LevelController* controller = BuildBare(SMALL_GRID, SMALL_PIECES);
    Widget* single = Piece(0);
    // Real cells are 118 apart; moving one shows that the direct hit is not second-guessed.
    CellAt(1, 2)->node->anchoredPosition = Centre(1, 1) + Vec2{80, 0};
    const Vec2 drop = Centre(1, 1) + Vec2{30, 0};
    ASSERT_EQ(controller->GetHintWood(single, drop), CellAt(1, 1));
    const auto before = Types(*controller);
    EXPECT_FALSE(controller->CombineWidget(single, drop));
    EXPECT_EQ(Types(*controller), before);
    EXPECT_FALSE(single->coverWoods.has_value());
    EXPECT_EQ(controller->allWidget.size(), 4u);
}

// Row and column name the cell under the piece's centre, and its blocks are laid out around that.
// The bar on column 3 takes columns 2 to 4, while on column 4 it would need column 5, past the
// last one. The two-high piece has its centre in the lower block, so on row 0 its top would fall
// at row -1.
TEST_F(LevelPlay, PieceFitsOnlyWhereEveryBlockFindsAnEmptyCell) {
    Launch();
    Level::LevelController* controller = BuildBare(SMALL_GRID, SMALL_PIECES);
    CellAt(1, 3)->type = WoodType::Full;
    struct Case {
        const char* name;
        int piece, row, column;
        size_t cells;  // 0: does not fit
    };
    const std::vector<Case> cases = {
        {"bar along the top row", 1, 0, 3, 3},
        {"bar half beyond the grid", 1, 0, 4, 0},
        {"bar over the filled cell", 1, 1, 2, 0},
        {"bar over an outside place", 1, 0, 1, 0},
        {"bar along the outside row", 1, 2, 1, 0},
        {"square over a full cell", 2, 2, 3, 0},
        {"two up beside it", 3, 2, 4, 2},
        {"two up with its top beyond the grid", 3, 0, 4, 0},
        {"single on the isolated cell", 0, 0, 0, 1},
        {"single on the filled cell", 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // A new list for each case, since CanCombined reports the covered cells through it and
        // their number is compared. After a refusal its content is not checked.
        Level::WoodList list;
        EXPECT_EQ(controller->CanCombined(Piece(c.piece), CellAt(c.row, c.column), list), c.cells > 0)
            << c.name;
        if (c.cells > 0) {
            EXPECT_EQ(list.size(), c.cells) << c.name;
        }
    }
}

// The controller remembers the cell it last found and answers true only when a drag reaches a new
// fitting cell, so the steps depend on their order. The second call near X gives false, passing
// over the filled cell drops X, and the next call near X gives true again.
TEST_F(LevelPlay, ShadowIsNotRefreshedNearTheCellLastFound) {
    Launch();
    Level::LevelController* controller = BuildBare(SMALL_GRID, SMALL_PIECES);
    Widget* single = Piece(0);
    const Vec2 x = Centre(0, 2);
    struct Step {
        const char* name;
        Vec2 point;
        bool shown;
    };
    auto run = [&](const std::vector<Step>& steps) {
        for (const auto& s : steps)
            EXPECT_EQ(controller->CombineWidgetShadow(single, s.point, nullptr), s.shown) << s.name;
    };
    run({{"first near X", x, true},
         {"still near X", x + Vec2{20, -20}, false},
         {"near the filled cell", Centre(1, 1), false}});
    run({{"back near X", x + Vec2{-10, 0}, true}});
    // The piece is fitted at X, then picked up again: its first drag event is near X.
    ASSERT_TRUE(controller->CombineWidget(single, x));
    // Removing the piece empties its cell but keeps the remembered one, so the first move near X
    // gives false. After a point near no cell, X counts as new again.
    controller->RemoveWidget(single);
    EXPECT_EQ(CellAt(0, 2)->type, WoodType::Empty);
    run({{"picked up at X", x + Vec2{5, 5}, false},
         {"near no cell", {900, 900}, false},
         {"near X again", x, true}});
}

// The press alone takes the piece off, before any move or release. Its index goes to the end of
// allWidget, giving 0, 2, 3, 1 and not the original order.
TEST_F(LevelPlay, PickingUpAFittedPieceFreesItsCellsAtOnce) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6));
    FitAtSolution(1);
    nlohmann::json challenge = Challenge();
    EXPECT_TRUE(challenge["pieces"][1]["onBoard"].get<bool>());
    EXPECT_EQ(challenge["allWidget"], nlohmann::json({0, 2, 3}));
    for (int column : {2, 3, 4}) EXPECT_EQ(CellAt(0, column)->type, WoodType::Full);

    // Copied by value, because challenge is replaced before the release uses the same point.
    const auto press = challenge["pieces"][1]["pressAt"];
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press[0]}, {"y", press[1]}});
    for (int column : {2, 3, 4}) EXPECT_EQ(CellAt(0, column)->type, WoodType::Empty);
    challenge = Challenge();
    EXPECT_FALSE(challenge["pieces"][1]["onBoard"].get<bool>());
    EXPECT_EQ(challenge["allWidget"], nlohmann::json({0, 2, 3, 1}));

    // Let go where it fits nowhere: it flies back to its tray place and the cells stay free.
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", press[0]}, {"y", press[1]}});
    Step(0.3f);
    Widget* bar = Piece(1);
    EXPECT_EQ(bar->node->Parent(), Controller().widgetParentTransform.Get());
    EXPECT_EQ(bar->node->anchoredPosition, bar->oldPosition);
    for (int column : {2, 3, 4}) EXPECT_EQ(CellAt(0, column)->type, WoodType::Empty);
    EXPECT_EQ(E().Find("WidgetShadows")->ChildCount(), 0);
}

// The win is settled when the tray empties, but the coins wait 0.2 s, which is 12 frames at 60 a
// second: still 100 after ten frames, 110 after thirteen. The dialog follows the day's count,
// where going from 2 to 3 gives CompletedChallengeDialog and going from 3 to 4 gives WinDialog
// again. After level 50 the next level to play is 1.
TEST_F(LevelPlay, LastPieceWinsTenCoinsAFifthOfASecondLater) {
    struct Case {
        const char* name;
        int level, winsBefore;
        int nextPlay;
        const char* dialog;
    };
    const std::vector<Case> cases = {
        {"first win of the day", 5, 0, 6, "WinDialog"},
        {"third win of the day", 5, 2, 6, "CompletedChallengeDialog"},
        {"fourth win of the day", 9, 3, 10, "WinDialog"},
        {"last level, then level 1", 50, 0, 1, "WinDialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(c.level, c.level + 1, 100, c.winsBefore), c.level);
        const int starsBefore = GameController::Instance()->endChallengeStars;
        for (int k = 0; k < 3; ++k) FitAtSolution(k);
        const auto last = Challenge()["pieces"][3];
        DragPiece(3, CellCentre(Challenge(), last["woodRowIndex"], last["woodColumnIndex"]));
        EXPECT_TRUE(Controller().allWidget.empty());
        EXPECT_EQ(State()["coins"], 100);
        Frames(10);
        EXPECT_EQ(State()["coins"], 100);
        EXPECT_EQ(State()["dialogs"], nlohmann::json::array());
        Frames(3);
        EXPECT_EQ(State()["coins"], 110);
        Step(0.5f);
        EXPECT_EQ(State()["dialogs"], nlohmann::json({c.dialog}));
        EXPECT_EQ(Setting("PlayLevelId"), c.nextPlay);
        EXPECT_EQ(Setting("ChallengeCount"), c.winsBefore + 1);
        EXPECT_EQ(GameController::Instance()->endChallengeStars, starsBefore + 1);
    }
}

// Emptying the tray twice must pay once. The quick pass lifts and refits the piece while the first
// payout is still pending, the slow one after it was made, and both must end with 110 coins, one
// counted win and one dialog.
TEST_F(LevelPlay, RefittingTheLastPieceTheSameLevelPaysOnce) {
    for (const bool quickly : {true, false}) {
        SCOPED_TRACE(quickly ? "within the payout delay" : "after the payout");
        OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 100));
        for (int k = 0; k < 3; ++k) FitAtSolution(k);
        const auto last = Challenge()["pieces"][3];
        const Vec2 solution = CellCentre(Challenge(), last["woodRowIndex"], last["woodColumnIndex"]);
        DragPiece(3, solution);
        const auto piece = Challenge()["pieces"][3];
        const Vec2 press{piece["pressAt"][0].get<float>(), piece["pressAt"][1].get<float>()};
        // The piece is dropped at the finger plus this offset, so the finger has to stop at
        // solution - offset for the piece to land on its cell.
        const Vec2 offset{piece["dropOffset"][0].get<float>(), piece["dropOffset"][1].get<float>()};
        if (quickly) {
            // Four frames from press to release, well inside the 0.2 s before the payout.
            const Vec2 finger = solution - offset;
            Cmd({{"cmd", "drag"}, {"from", {press.x, press.y}}, {"to", {finger.x, finger.y}}, {"steps", 2}});
        } else {
            Step(0.5f);
            DragPiece(3, solution);
        }
        EXPECT_TRUE(Controller().allWidget.empty());
        Step(1.0f);
        EXPECT_EQ(State()["coins"], 110);
        EXPECT_EQ(Setting("ChallengeCount"), 1);
        EXPECT_EQ(State()["dialogs"], nlohmann::json({"WinDialog"}));
    }
}

TEST_F(LevelPlay, FittedPieceIsPickedUpByItsBlocksNotByAPieceFittedLater) {
    OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6));
    FitAtSolution(2);  // the square, rows 1 and 2
    FitAtSolution(1);  // the bar along row 0: its tray square now spans the row below it
    const Vec2 squareBlock = CellCentre(Challenge(), 2, 2);
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", squareBlock.x}, {"y", squareBlock.y}});
    // Looked at before the release, while the result depends on the press alone: the square is
    // lifted and the bar, though fitted later, stays.
    const auto pieces = Challenge()["pieces"];
    EXPECT_FALSE(pieces[2]["onBoard"].get<bool>());
    EXPECT_TRUE(pieces[1]["onBoard"].get<bool>());
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", squareBlock.x}, {"y", squareBlock.y}});
}
