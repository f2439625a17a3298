#include "ClassicFixture.h"

#include "engine/Engine.h"
#include "classic/GameDataSave.h"
#include "engine/Ui.h"
#include "pieces/GuideHand.h"
#include "pieces/MainGameUIController.h"

using Level::Scene::WoodType;

class TutorialTest : public ClassicFixture {
protected:
    int Setting(const std::string& key) {
        auto v = Cmd({{"cmd", "settings"}, {"get", {key}}})["values"][key];
        return v.is_number() ? v.get<int>() : -1;
    }
    bool BoardEmpty() {
        for (const auto* cell : Game().allWood) {
            if (cell->type != WoodType::Empty) return false;
        }
        return true;
    }
};

// The first game plays the three guide boards: each step's drop on the target clears the board,
// a drop elsewhere is refused, and the last drop ends the tutorial for good.
TEST_F(TutorialTest, PlaysThroughOnBothBoardSizes) {
    struct Case {
        const char* config;
        int target;  // row and column of the target cell
    };
    for (const Case& c : {Case{"", 5}, Case{R"({"game_model":2})", 4}}) {
        SCOPED_TRACE(c.config);
        Shutdown();  // a fresh install: the last game's quit must not write into the new folder
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Launch(c.config);
        LoadScene("MainGame", 1.0f);
        ASSERT_TRUE(Game().needGuide);
        const int scores[] = {11, 24, 128};
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(Game().guideId, step + 1);
            ASSERT_EQ(Game().LiveWidgets().size(), 1u);
            ASSERT_TRUE(Game().guideWidget);
            ASSERT_TRUE(Game().guideHand);
            EXPECT_FALSE(Game().guideWidget->group->blocksRaycasts);
            const size_t blocks = Game().allBlock.size();

            // Elsewhere: refused, even where the piece would fit.
            DragPiece(0, CellCentre(0, 0));
            Step(0.3f);
            EXPECT_EQ(Game().allBlock.size(), blocks);
            ASSERT_EQ(Game().LiveWidgets().size(), 1u);

            // Holding the piece hides the hand; letting go shows it again.
            DragPiece(0, CellCentre(0, 1), false);
            EXPECT_FALSE(Game().guideHand->node->ActiveSelf());
            const auto at = app::AutomationDriver::RectCentre(*Game().LiveWidgets()[0]->node);
            Cmd({{"cmd", "pointer"}, {"phase", "up"}, {"x", at.x}, {"y", at.y}});
            EXPECT_TRUE(Game().guideHand->node->ActiveSelf());
            Step(0.3f);

            DragPiece(0, CellCentre(c.target, c.target));
            Step(0.3f);
            EXPECT_TRUE(BoardEmpty());
            EXPECT_EQ(Game().score, scores[step - 1]);
            EXPECT_EQ(Setting("NeedGuide"), step < 3 ? 1 : 0);
            Step(0.8f);
        }
        EXPECT_FALSE(Game().needGuide);
        EXPECT_FALSE(Game().mainGameUIController->needGuide);
        EXPECT_FALSE(Game().guideWidget);
        EXPECT_FALSE(Game().guideHand);
        EXPECT_EQ(Game().LiveWidgets().size(), 3u);
        ExpectBoardConsistent();
    }
}

TEST_F(TutorialTest, AMissingGuideBoardGivesWayToANormalGame) {
    Launch(R"({"game_model":2})");
    // Point the assets at a folder without guide boards.
    const auto empty = dataDir / "no-assets";
    std::filesystem::create_directories(empty);
    E().resources().assetsDir = empty;
    LoadScene("MainGame", 1.0f);
    EXPECT_FALSE(Game().needGuide);
    EXPECT_EQ(Setting("NeedGuide"), 0);
    EXPECT_EQ(Game().LiveWidgets().size(), 3u);
}

TEST_F(TutorialTest, TheBackgroundDuringTheTutorialKeepsTheGuideBoard) {
    Launch();
    LoadScene("MainGame", 1.0f);
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    const auto saved = GameDataSave::Parse(ReadSavedGame(), 10);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->AllBlock.size(), 9u);
    // The next start runs the tutorial again from its first step rather than the saved board.
    Launch();
    LoadScene("MainGame", 1.0f);
    EXPECT_TRUE(Game().needGuide);
    EXPECT_EQ(Game().guideId, 2);
}
