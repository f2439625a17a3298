#include "ClassicFixture.h"

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyBlock.h"

using engine::Vec2;
using Level::Scene::WoodType;

namespace {

Vec2 Offset(Vec2 p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

const WidgetShadow* ShadowOf(const WoodyWidget* piece) { return piece ? piece->mainShadow.Get() : nullptr; }

float ShadowAlpha(const WidgetShadow* shadow) {
    if (!shadow || shadow->childs.empty() || !shadow->childs.front()) return -1.0f;
    return shadow->childs.front()->color.a;
}

}  // namespace

class DropCellTest : public ClassicFixture {};

// The drop cell: a hit within 32 units wins without a fit test; otherwise the last fitting candidate
// within 62 units in board order, whatever its distance.
TEST_F(DropCellTest, PicksTheCellByTheSnappingRules) {
    struct Case {
        const char* what;
        std::vector<Cell> blocks;
        Cell aim;           // the cell the point is measured from
        Vec2 offset;        // the point, from that cell's centre
        bool accepted;
        Cell landed;
    };
    const Case cases[] = {
        {"direct hit", {}, {5, 5}, {20, 20}, true, {5, 5}},
        {"two candidates across: the later one, though farther", {}, {5, 5}, {40, 0}, true, {5, 6}},
        {"two candidates down: the later one, though farther", {}, {4, 5}, {0, -40}, true, {5, 5}},
        {"the later candidate is taken: the earlier one fits", {{5, 6}}, {5, 5}, {40, 0}, true, {5, 5}},
        {"a hit on a cell that is taken is refused", {{5, 5}}, {5, 5}, {25, 0}, false, {0, 0}},
        {"nothing within reach", {}, {5, 5}, {47, 47}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartClassic(Record(0, c.blocks, {{1, 1}, {2, 0}, {3, 2}}));
        DragPiece(0, Offset(CellCentre(c.aim.first, c.aim.second), c.offset.x, c.offset.y));
        Step(0.3f);
        if (c.accepted) {
            EXPECT_EQ(Game().WoodAt(c.landed.first, c.landed.second)->type, WoodType::Full);
            EXPECT_EQ(Game().allBlock.size(), c.blocks.size() + 1);
            EXPECT_EQ(Game().LiveWidgets().size(), 2u);
        } else {
            EXPECT_EQ(Game().allBlock.size(), c.blocks.size());
            ASSERT_EQ(Game().LiveWidgets().size(), 3u);
            // Back in its slot, at its home position.
            EXPECT_EQ(Piece(0)->node->Parent()->name, "WidgetPosition1");
            EXPECT_EQ(Piece(0)->node->anchoredPosition, Vec2(0, -150));
        }
        ExpectBoardConsistent();
    }
}

TEST_F(DropCellTest, APieceThatWouldHangOffTheBoardNeverFits) {
    StartClassic(Record(0, {}, {{9, 0}, {14, 1}, {15, 2}}));
    MainGameController& game = Game();
    struct Case {
        int index;
        Cell cell;
        bool fits;
    };
    // 1111 has its centre in column 2; the vertical five in row 2.
    const Case cases[] = {{0, {0, 8}, true},  {0, {0, 9}, false}, {0, {0, 1}, false}, {0, {0, 2}, true},
                          {1, {7, 0}, true},  {1, {8, 0}, false}, {1, {1, 0}, false}, {2, {0, 0}, false},
                          {2, {1, 1}, true},  {2, {9, 9}, false}};
    for (const Case& c : cases) {
        std::vector<MainGameController::Wood*> covered;
        EXPECT_EQ(game.CanCombine(Piece(c.index), game.WoodAt(c.cell.first, c.cell.second), covered), c.fits)
            << "piece " << c.index << " at " << c.cell.first << "," << c.cell.second;
    }
}

TEST_F(DropCellTest, TheCornerFitsWithItsHoleOverATakenCell) {
    // 111 / 100 / 100 has a hole in its centre cell.
    StartClassic(Record(0, {{5, 5}}, {{15, 0}}));
    EXPECT_TRUE(DropOnCell(0, 5, 5));
    for (Cell cell : std::vector<Cell>{{4, 4}, {4, 5}, {4, 6}, {5, 4}, {6, 4}, {5, 5}})
        EXPECT_EQ(Game().WoodAt(cell.first, cell.second)->type, WoodType::Full) << cell.first << "," << cell.second;
    EXPECT_EQ(Game().score, 5);
    ExpectBoardConsistent();
}

class PieceInputTest : public ClassicFixture {};

TEST_F(PieceInputTest, TwoFingersLockThePieceUntilTheNextOneFingerPress) {
    StartClassic(Record(0, {}, {{1, 0}, {1, 1}, {1, 2}}));
    WoodyWidget* piece = Piece(1);
    const nlohmann::json at = State()["classic"]["widgets"][1]["pressAt"];
    const Vec2 press{at[0].get<float>(), at[1].get<float>()};
    const Vec2 target = CellCentre(0, 0);
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press.x}, {"y", press.y}, {"touches", 2}});
    EXPECT_TRUE(piece->lockDrag);
    EXPECT_EQ(piece->node->Parent()->name, "WidgetPosition1");
    EXPECT_EQ(ShadowOf(piece), nullptr);
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", target.x}, {"y", target.y - 300}, {"touches", 2}});
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", target.x}, {"y", target.y - 300}, {"touches", 2}});
    Step(0.3f);
    EXPECT_TRUE(Game().allBlock.empty());
    EXPECT_EQ(Game().LiveWidgets().size(), 3u);

    // The next one-finger press clears the lock (checked before the piece lands and is destroyed).
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press.x}, {"y", press.y}});
    EXPECT_FALSE(piece->lockDrag);
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", press.x}, {"y", press.y}});
    Step(0.3f);
    DragPiece(1, target);
    Step(0.3f);
    EXPECT_EQ(Game().WoodAt(0, 0)->type, WoodType::Full);
}

TEST_F(PieceInputTest, AReleaseWithoutADragSendsThePieceHome) {
    StartClassic(Record(0, {}, {{19, 0}, {12, 1}, {1, 2}}));
    WoodyWidget* piece = Piece(1);  // four high: rests at y = -60
    const Vec2 press = app::AutomationDriver::RectCentre(*piece->node);
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press.x}, {"y", press.y}});
    Step(0.2f);
    EXPECT_EQ(piece->node->Parent()->name, "Canvas");
    ASSERT_NE(ShadowOf(piece), nullptr);
    const engine::Ref<engine::Node> shadow(piece->mainShadow->node);
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", press.x}, {"y", press.y}});
    Step(0.3f);
    EXPECT_FALSE(shadow);
    EXPECT_EQ(piece->node->Parent()->name, "WidgetPosition1");
    EXPECT_EQ(piece->node->anchoredPosition, Vec2(0, -60));
    EXPECT_TRUE(piece->staticChild->ActiveSelf());
    EXPECT_FALSE(piece->moveChild->ActiveSelf());
    EXPECT_TRUE(Game().allBlock.empty());
}

TEST_F(PieceInputTest, TheShadowFollowsCellsNotEveryMove) {
    // Row 9 lacks one cell: a preview there lifts the row.
    std::vector<Cell> row9;
    for (int c = 0; c < 9; ++c) row9.emplace_back(9, c);
    StartClassic(Record(0, row9, {{1, 0}, {1, 1}, {19, 2}}));
    WoodyWidget* piece = Piece(0);
    DragPiece(0, CellCentre(9, 9), false);
    Step(0.1f);
    const WidgetShadow* shadow = ShadowOf(piece);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(ShadowAlpha(shadow), 1.0f);
    ASSERT_TRUE(Game().eliminateParent);
    EXPECT_EQ(Game().eliminateBlocks.size(), 9u);
    const engine::Node* lifted = Game().eliminateParent.Get();
    const Vec2 shadowAt = shadow->node->anchoredPosition;

    // Within the same cell: nothing is redone.
    const Vec2 finger = app::AutomationDriver::RectCentre(*piece->node);
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", finger.x + 15}, {"y", finger.y + 10}});
    EXPECT_EQ(Game().eliminateParent.Get(), lifted);
    EXPECT_EQ(shadow->node->anchoredPosition, shadowAt);

    // To a cell where it does not fit: the shadow fades out within 0.05 s and the row drops back.
    const Vec2 taken = CellCentre(9, 0);
    const Vec2 move = Offset(finger, taken.x - CellCentre(9, 9).x, 0);
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", move.x}, {"y", move.y}});
    EXPECT_FALSE(Game().eliminateParent);
    EXPECT_TRUE(Game().eliminateBlocks.empty());
    Step(0.06f);
    EXPECT_FLOAT_EQ(ShadowAlpha(shadow), 0.0f);
    for (const WoodyBlock* block : Game().allBlock) EXPECT_EQ(block->node->Parent(), Game().woodParentRect);
}

TEST_F(PieceInputTest, TheLastPreviewedCellOutlivesTheDrag) {
    // The 3 by 3 square cannot stand on the corner; a single block can.
    StartClassic(Record(0, {}, {{19, 0}, {1, 1}, {1, 2}}));
    DragPiece(0, CellCentre(0, 0));  // previewed there (no fit), refused on release
    Step(0.3f);
    EXPECT_EQ(Game().lastWood, Game().WoodAt(0, 0));

    // A second piece whose first drag lands on that same cell shows no shadow there.
    WoodyWidget* single = Piece(1);
    const Vec2 press = app::AutomationDriver::RectCentre(*single->node);
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", press.x}, {"y", press.y}});
    Step(0.2f);
    const Vec2 finger = CellCentre(0, 0) - Vec2{0, single->Lift()};
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", finger.x}, {"y", finger.y}});
    Step(0.1f);
    EXPECT_FLOAT_EQ(ShadowAlpha(ShadowOf(single)), 0.0f);
    // Leaving the cell and coming back shows it.
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", finger.x + 94}, {"y", finger.y}});
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", finger.x}, {"y", finger.y}});
    Step(0.1f);
    EXPECT_FLOAT_EQ(ShadowAlpha(ShadowOf(single)), 1.0f);
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", finger.x}, {"y", finger.y}});
    Step(0.3f);
    EXPECT_EQ(Game().WoodAt(0, 0)->type, WoodType::Full);
}

TEST_F(PieceInputTest, PausingWhileHoldingDropsOnlyTheShadow) {
    StartClassic(Record(0, {}, {{1, 0}, {1, 1}, {1, 2}}));
    WoodyWidget* piece = Piece(2);
    DragPiece(2, CellCentre(3, 3), false);
    ASSERT_NE(ShadowOf(piece), nullptr);
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    EXPECT_EQ(ShadowOf(piece), nullptr);
    EXPECT_EQ(piece->node->Parent()->name, "Canvas");
    Cmd({{"cmd", "app"}, {"event", "resume"}});
    const Vec2 finger = app::AutomationDriver::RectCentre(*piece->node);
    Cmd({{"cmd", "pointer"}, {"phase", "move"}, {"x", finger.x + 1}, {"y", finger.y}});
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", finger.x + 1}, {"y", finger.y}});
    Step(0.3f);
    EXPECT_EQ(Game().WoodAt(3, 3)->type, WoodType::Full);
}

// A piece on its way onto the board cannot be taken again: its blocks already belong to the board.
TEST_F(PieceInputTest, APieceInFlightIgnoresAPress) {
    StartClassic(Record(0, {}, {{10, 0}, {1, 1}, {1, 2}}));
    WoodyWidget* piece = Piece(0);
    ASSERT_TRUE(Game().CombineWidget(piece, Game().CellCentre(Game().WoodAt(4, 4))));
    const Vec2 at = app::AutomationDriver::RectCentre(*piece->node);
    Cmd({{"cmd", "pointer"}, {"phase", "down"}, {"x", at.x}, {"y", at.y}});
    Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", at.x}, {"y", at.y}});
    Step(0.3f);
    EXPECT_EQ(Game().allBlock.size(), 4u);
    for (const WoodyBlock* block : Game().allBlock) EXPECT_EQ(block->node->Parent(), Game().woodParentRect);
    ExpectBoardConsistent();
}

// Two drops in quick succession never stack blocks on one cell.
TEST_F(PieceInputTest, CellsPromisedToAFlyingPieceAreNotFreeForAnother) {
    StartClassic(Record(0, {}, {{1, 0}, {1, 1}, {1, 2}}));
    MainGameController& game = Game();
    const Vec2 cell = game.CellCentre(game.WoodAt(2, 2));
    EXPECT_TRUE(game.CombineWidget(Piece(0), cell));
    EXPECT_FALSE(game.CombineWidget(Piece(0), cell));
    Step(0.3f);
    EXPECT_EQ(game.allBlock.size(), 1u);
    ExpectBoardConsistent();
}

// drag_piece's promise holds for a piece pressed while it still slides into its slot after a deal:
// its reference point lands on the target, however far the slide had still to go.
TEST_F(PieceInputTest, DragPieceLandsOnTargetRightAfterADeal) {
    struct Case {
        const char* what;
        int framesAfterDeal;
        int index;
        Vec2 to;
    } cases[] = {
        {"the first frame of the slide", 1, 2, {-200, 300}},
        {"mid-slide", 6, 1, {150, 100}},
        {"near its end", 14, 2, {0, -100}},
        {"settled", 30, 0, {300, 500}},
        {"a short drag mid-slide", 4, 1, {0, 0}},
    };
    StartClassic(Record(0, {}, {{1, 0}, {1, 1}, {1, 2}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().RemoveAndAddBottomWidget(0.0f, false);
        Frames(c.framesAfterDeal);
        WoodyWidget* piece = Piece(c.index);
        ASSERT_NE(piece, nullptr);
        DragPiece(c.index, c.to, false);
        const Vec2 landed = piece->ReferencePoint();
        EXPECT_NEAR(landed.x, c.to.x, 0.5f);
        EXPECT_NEAR(landed.y, c.to.y, 0.5f);
        const Vec2 finger = landed - Vec2{0, piece->Lift()};
        Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", finger.x}, {"y", finger.y}});
        Step(0.4f);
    }
}
