// Shipped levels played through the automation driver as a player plays them: each piece dragged
// from the tray to the solution its level file holds, level after level.
#include <gtest/gtest.h>

#include <vector>

#include "challenge/ChallengeFixture.h"

using ChallengeEndToEnd = ChallengeFixture;

namespace {

// Takes a snapshot made after the last drag: no piece is left waiting in allWidget, no cell still
// has type 0, and the pieces, which stay listed once placed, report being on the board.
void ExpectSolved(const nlohmann::json& challenge) {
    EXPECT_EQ(challenge["allWidget"], nlohmann::json::array());
    for (const auto& cell : challenge["cells"]) EXPECT_NE(cell["type"], 0) << cell.dump();
    for (const auto& piece : challenge["pieces"]) EXPECT_TRUE(piece["onBoard"].get<bool>());
}

}  // namespace

TEST_F(ChallengeEndToEnd, TutorialThenThreeLevelsOfADay) {
    nlohmann::json settings = Progress(1, 1, 0, 0);
    // Progress marks the tutorial as done; 0 brings it back.
    settings["IsFirstPlayChallenge"] = 0;
    OpenShipped(settings);
    ASSERT_TRUE(Challenge()["isGuideState"].get<bool>());
    for (size_t k = 0; k < Challenge()["pieces"].size(); ++k) FitAtSolution(int(k));
    ExpectSolved(Challenge());
    EXPECT_EQ(Setting("IsFirstPlayChallenge"), 1);
    // The tutorial pays nothing, so the totals below start from zero.
    EXPECT_EQ(State()["coins"], 0);

    const std::vector<const char*> dialogs = {"WinDialog", "WinDialog", "CompletedChallengeDialog"};
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Loading the scene again opens the level that the last win stored in PlayLevelId.
        LoadScene("Game");
        nlohmann::json challenge = Challenge();
        ASSERT_EQ(challenge["levelId"], level);
        for (size_t k = 0; k < challenge["pieces"].size(); ++k) FitAtSolution(int(k));
        ExpectSolved(Challenge());
        Step(0.5f);
        EXPECT_EQ(State()["coins"], 10 * level);
        // The third win of the day ends with a different dialog from the first two.
        EXPECT_EQ(State()["dialogs"], nlohmann::json({dialogs[size_t(level - 1)]}));
        EXPECT_EQ(Setting("PlayLevelId"), level + 1);
        EXPECT_EQ(Setting("ChallengeCount"), level);
    }
}

TEST_F(ChallengeEndToEnd, LargestLevelsSolveAtTheirStoredSolutions) {
    for (int level : {29, 40, 50}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Coins are set back to 0 for each level, so the reward is 10 every time and does not add
        // up.
        OpenShipped(Progress(level, level + 1, 0, 0));
        const nlohmann::json challenge = Challenge();
        ASSERT_EQ(challenge["levelId"], level);
        for (size_t k = 0; k < challenge["pieces"].size(); ++k) FitAtSolution(int(k));
        ExpectSolved(Challenge());
        Step(0.5f);
        EXPECT_EQ(State()["coins"], 10);
        // Level 50 is the last, and winning it leads back to level 1.
        EXPECT_EQ(Setting("PlayLevelId"), level == 50 ? 1 : level + 1);
    }
}
