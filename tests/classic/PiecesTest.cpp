/*
 * Checks how pieces and their blocks are built, moved, eliminated and pooled for reuse. Whole
 * pieces come from the factory, loose blocks from the pool, and blocks already on the board from a
 * saved game handed to StartClassic. Every test but the colour one starts a game first, because
 * the nodes they look up belong to the running scene. Factory and pool are singletons shared with
 * that game, so tests that count or compare pooled objects empty the pool beforehand. A cell is 94
 * units on the usual board and 118 on the 8 by 8 one.
 */
#include "ClassicFixture.h"

#include "engine/Engine.h"
#include "pieces/ObjectPool.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidgetCreateCtrl.h"

using engine::Vec2;

class PiecesTest : public ClassicFixture {
protected:
    // Needs a started game, since the parent is looked up by its path in the scene.
    WidgetBase* Make(int id, WidgetLocationType location, bool isEight = false) {
        engine::Node* parent = E().Find("Canvas/Stage/MainGameUI/Board");
        return WoodyWidgetCreateCtrl::Instance()->CreateWidget(id, parent, location, false, false, isEight);
    }
    // Keeps the child order, so comparing the result also catches a child that is added, missing
    // or out of turn.
    static std::vector<std::string> ChildNames(const engine::Node* n) {
        std::vector<std::string> names;
        for (const auto& c : n->Children()) names.push_back(c->name);
        return names;
    }
};

// The centre index is the cell count halved and rounded down. An even count has no middle cell, so
// that axis gets an offset of half a cell, positive across and negative down.
TEST_F(PiecesTest, CentreCellOffsetFollowsTheShapesParity) {
    StartClassic();
    struct Case {
        int id;
        float boxWidth;
        int centreX, centreY;
        Vec2 offset;
    };
    // Shape 9 is four cells wide: centre column 4 / 2 = 2, and x offset 94 / 2 = 47. Shape 10
    // comes twice to show that the offset follows the cell width: 47 at 94, 59 at 118.
    const Case cases[] = {{21, 94, 1, 1, {0, -47}}, {10, 94, 1, 1, {47, -47}}, {1, 94, 0, 0, {0, 0}},
                          {9, 94, 2, 0, {47, 0}},   {12, 94, 0, 2, {0, -47}},  {19, 118, 1, 1, {0, 0}},
                          {10, 118, 1, 1, {59, -59}}};
    for (const Case& c : cases) {
        WidgetBase* piece = Make(c.id, WidgetLocationType::Mid);
        // Make is called without isEight, so the 118 cases get their wider cell from this call.
        piece->Init(c.id, c.boxWidth);
        EXPECT_EQ(piece->centreXIndex, c.centreX) << c.id;
        EXPECT_EQ(piece->centreYIndex, c.centreY) << c.id;
        EXPECT_EQ(piece->boxCentrePosition, c.offset) << c.id;
    }
    // Two cells and half the move child's height above the finger.
    WidgetBase* piece = Make(1, WidgetLocationType::Mid);
    // A fixed size makes the sum known: 2 * 94 + 300 / 2 = 338.
    piece->moveChild->SetSize(300, 300);
    EXPECT_FLOAT_EQ(piece->Lift(), 338.0f);
}

TEST_F(PiecesTest, TheFactoryLaysOutBlocksAndTiles) {
    StartClassic();
    struct BlockCase {
        // Where a block sits while the piece rests, and where it goes when the piece spreads to
        // board size. Neighbours are 56 apart at the start on either board, but 94 or 118 apart at
        // the end.
        Vec2 start, end;
        // False when another block of the piece lies directly beneath, as for the upper block of
        // the L.
        bool shadow;
    };
    struct Case {
        const char* what;
        int id;
        WidgetLocationType location;
        bool isEight;
        // 2.7 cells on either board: 2.7 * 94 = 253.8 and 2.7 * 118 = 318.6.
        float side;
        float scale;
        std::vector<BlockCase> blocks;  // in creation order
        std::vector<std::string> tiles;
        std::vector<Vec2> tileAt;
        // Side shadows go to the outer ends of a row. The upper tile of the L, with another
        // beneath it, has only its Face.
        std::vector<std::vector<std::string>> tileChildren;
    };
    const Case cases[] = {
        {"single block, left slot", 1, WidgetLocationType::Left, false, 253.8f, 1.0f,
         {{{0, 0}, {0, 0}, true}}, {"LeftWidget"}, {{0, 0}}, {{"RightShadow", "LeftShadow", "Face"}}},
        {"bar of two, middle slot", 4, WidgetLocationType::Mid, false, 253.8f, 1.0f,
         {{{-28, 0}, {-47, 0}, true}, {{28, 0}, {47, 0}, true}}, {"MidLeftWidget", "MidRightWidget"},
         {{-28, 0}, {28, 0}}, {{"LeftShadow", "Face"}, {"RightShadow", "Face"}}},
        {"bar of three, right slot: right to left", 6, WidgetLocationType::Right, false, 253.8f, 1.0f,
         {{{56, 0}, {94, 0}, true}, {{0, 0}, {0, 0}, true}, {{-56, 0}, {-94, 0}, true}},
         {"RightWidget", "RightWidget", "RightWidget"}, {{56, 0}, {0, 0}, {-56, 0}},
         {{"RightShadow", "Face"}, {"Face"}, {"LeftShadow", "Face"}}},
        {"bar of two on the 8 by 8 board", 4, WidgetLocationType::Mid, true, 318.6f, 1.25f,
         {{{-28, 0}, {-59, 0}, true}, {{28, 0}, {59, 0}, true}}, {"MidLeftWidget", "MidRightWidget"},
         {{-28, 0}, {28, 0}}, {{"LeftShadow", "Face"}, {"RightShadow", "Face"}}},
        {"an L: only open undersides cast a shadow", 8, WidgetLocationType::Mid, false, 253.8f, 1.0f,
         {{{-28, -28}, {-47, -47}, true}, {{28, -28}, {47, -47}, true}, {{-28, 28}, {-47, 47}, false}},
         {"MidLeftWidget", "MidRightWidget", "MidWidget"}, {{-28, -28}, {28, -28}, {-28, 28}},
         {{"LeftShadow", "Face"}, {"RightShadow", "Face"}, {"Face"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetBase* piece = Make(c.id, c.location, c.isEight);
        ASSERT_NE(piece, nullptr);
        EXPECT_NEAR(piece->node->Size().x, c.side, 1e-3);
        EXPECT_NEAR(piece->staticChild->Size().y, c.side, 1e-3);
        EXPECT_FALSE(piece->moveChild->ActiveSelf());
        // Must stop the test on a mismatch, because the loop below indexes both lists.
        ASSERT_EQ(piece->blocks.size(), c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            const WoodyBlock* block = piece->blocks[i].Get();
            EXPECT_EQ(block->startPosition, c.blocks[i].start) << i;
            EXPECT_EQ(block->node->anchoredPosition, c.blocks[i].start) << i;
            EXPECT_EQ(block->endPosition, c.blocks[i].end) << i;
            EXPECT_FLOAT_EQ(block->endScale, c.scale);
            EXPECT_EQ(block->shadowObject->ActiveSelf(), c.blocks[i].shadow) << i;
        }
        ASSERT_EQ(ChildNames(piece->staticChild), c.tiles);
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            const engine::Node* tile = piece->staticChild->GetChild(int(i));
            EXPECT_EQ(tile->anchoredPosition, c.tileAt[i]) << i;
            EXPECT_FLOAT_EQ(tile->localScale.x, 0.6f);
            EXPECT_EQ(ChildNames(tile), c.tileChildren[i]) << i;
            // A missing shadow is no failure here, as the child names were compared just above.
            // The position is in the tile's own units, before its 0.6 scale.
            if (const engine::Node* left = tile->Find("LeftShadow")) {
                EXPECT_EQ(left->anchoredPosition, Vec2(-94, -18));
            }
            if (const engine::Node* right = tile->Find("RightShadow")) {
                EXPECT_EQ(right->anchoredPosition, Vec2(94, -18));
            }
        }
    }
}

// The fifth factory argument swaps the two children: the moving one shows and the static one
// hides. The blocks stand at their end positions at once, so the first is at -47 and not at the
// resting -28. Tiles without a slot take the same names as those of the right slot.
TEST_F(PiecesTest, TheGuideCopyShowsItsBlocksAtBoardSize) {
    StartClassic();
    engine::Node* board = E().Find("Canvas/Stage/MainGameUI/Board");
    WidgetBase* ghost = WoodyWidgetCreateCtrl::Instance()->CreateWidget(4, board, WidgetLocationType::None, false, true, false);
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->staticChild->ActiveSelf());
    EXPECT_TRUE(ghost->moveChild->ActiveSelf());
    EXPECT_EQ(ghost->blocks[0]->node->anchoredPosition, Vec2(-47, 0));
    EXPECT_EQ(ChildNames(ghost->staticChild), (std::vector<std::string>{"RightWidget", "RightWidget"}));
}

TEST_F(PiecesTest, ThePoolHandsOutTheOldestFirst) {
    StartClassic();
    ObjectPool* pool = ObjectPool::Instance();
    // Blocks kept from earlier would be handed out before these two and upset the order.
    pool->ClearPool();
    engine::Node* first = pool->GetObj("Block");
    engine::Node* second = pool->GetObj("Block");
    ASSERT_NE(first, second);
    pool->RecycleObj(first);
    pool->RecycleObj(second);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool->GetObj("Block"), first);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(pool->GetObj("Block"), second);
    // A kept object that died meanwhile is never handed out.
    pool->RecycleObj(first);
    // The pool still holds an entry for this node, so the next request has to pass over it.
    E().DestroyImmediate(first);
    engine::Node* fresh = pool->GetObj("Block");
    // Comparing with the old pointer would prove nothing, since a new node may get the same
    // address.
    EXPECT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
}

TEST_F(PiecesTest, BlocksSpreadAndShrinkBack) {
    StartClassic();
    WoodyBlock* block = ObjectPool::Instance()->GetObj("Block")->GetComponent<WoodyBlock>();
    // The pool does not reparent what it hands out, so the caller has to.
    block->node->SetParent(E().Find("Canvas"), false);
    block->SetScale(1.25f);
    block->SetStartPosition({10, 10});
    block->SetEndPosition({100, -50});
    block->ShowWoodyBlock();
    EXPECT_FLOAT_EQ(block->node->localScale.x, 1.25f);
    Step(0.1f);
    // The scale jumps at once but the position glides: not there after 0.1 s, there by 0.22 s.
    EXPECT_NE(block->node->anchoredPosition, Vec2(100, -50));
    Step(0.12f);
    EXPECT_EQ(block->node->anchoredPosition, Vec2(100, -50));
    block->BackShowWoodyBlock();
    Step(0.12f);
    EXPECT_FLOAT_EQ(block->node->localScale.x, 0.75f);
    EXPECT_EQ(block->node->anchoredPosition, Vec2(10, 10));
}

// Groups wider than two are tested at both ends, such as 7 and 10. Shapes from 20 up and negative
// ones fall back to colour 0.
TEST(WoodyBlockColor, GroupsShapesByColour) {
    const std::pair<int, int> cases[] = {{0, 0},  {1, 0},  {2, 1},  {3, 1},  {4, 2},  {5, 2},  {6, 3},
                                         {7, 4},  {10, 4}, {11, 5}, {12, 5}, {13, 6}, {14, 6}, {15, 7},
                                         {18, 7}, {19, 8}, {20, 0}, {36, 0}, {-1, 0}};
    for (const auto& [shape, colour] : cases) EXPECT_EQ(WoodyBlock::ColorIdOf(shape), colour) << shape;
}

TEST_F(PiecesTest, AnEliminatedBlockFallsAndComesBackFromThePoolAsNew) {
    // An 8 by 8 board: restored blocks are resized to its 118-unit cells.
    std::vector<Cell> row;
    // Seven of the eight cells in the bottom row, so the single block dropped on column 7
    // completes it.
    for (int c = 0; c < 7; ++c) row.emplace_back(7, c);
    StartClassic(Record(0, row, {{1, 0}}), R"({"game_model":2})");
    EXPECT_EQ(Game().allBlock.front()->node->Size(), Vec2(118, 118));
    // Leaves only the eliminated blocks to be counted later: 7 restored + 1 dropped = 8.
    ObjectPool::Instance()->ClearPool();
    ASSERT_TRUE(DropOnCell(0, 7, 7));
    // The board's list lets go of the blocks before the wait that brings them back to the pool.
    EXPECT_TRUE(Game().allBlock.empty());
    Step(2.0f);
    EXPECT_EQ(ObjectPool::Instance()->KeptCount("Block"), 8u);
    engine::Node* reused = ObjectPool::Instance()->GetObj("Block");
    const WoodyBlock* block = reused->GetComponent<WoodyBlock>();
    EXPECT_EQ(reused->localScale, engine::Vec3(1, 1, 1));
    // Without this reset a block used on the 8 by 8 board would turn up too large on the other
    // one.
    EXPECT_EQ(reused->Size(), Vec2(94, 94));
    // A flag left set would make a reused block look already eliminated.
    EXPECT_FALSE(block->isDestroied);
    EXPECT_FALSE(block->shadowObject->ActiveSelf());
    EXPECT_EQ(reused->Parent()->name, "DrapBlockPool");
}

TEST_F(PiecesTest, ABlockIgnoresMessagesForOtherCellsAndRepeats) {
    StartClassic(Record(0, {{2, 3}}, {{1, 0}}));
    WoodyBlock* block = Game().allBlock.front();
    // Each of these two messages matches the block at row 2, column 3 in one coordinate only, so a
    // check of just the row or just the column would fail here.
    block->OnEliminate(WidgetInfo(2, 4, Level::Scene::WoodType::Empty));
    block->OnEliminate(WidgetInfo(3, 3, Level::Scene::WoodType::Empty));
    EXPECT_FALSE(block->isDestroied);
    EXPECT_EQ(Game().allBlock.size(), 1u);
    block->OnEliminate(WidgetInfo(2, 3, Level::Scene::WoodType::Empty));
    EXPECT_TRUE(block->isDestroied);
    EXPECT_TRUE(Game().allBlock.empty());
    // The repeat must change nothing, as the block has already left the list.
    block->OnEliminate(WidgetInfo(2, 3, Level::Scene::WoodType::Empty));
    EXPECT_TRUE(Game().allBlock.empty());
}
