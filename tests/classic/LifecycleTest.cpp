#include "ClassicFixture.h"

#include <algorithm>

#include "engine/Engine.h"
#include "storage/UserData.h"

using Level::Scene::WoodType;

// The end of a game, its one continue, the best score and the unlock of the challenge mode.
class ClassicLifecycleTest : public ClassicFixture {
protected:
    // A checkerboard with the single block and the 3 by 3 square waiting: once the block is
    // down, nothing fits.
    void StartLosingGame(int score = 0) { StartClassic(Record(score, Checkerboard(10), {{19, 0}, {1, 2}})); }
    void LoseTheGame() {
        ASSERT_TRUE(DropOnCell(1, 0, 0));
        ASSERT_EQ(Game().curState, GameState::Fail);
        Step(0.8f);
    }
    std::vector<std::string> Dialogs() { return State()["dialogs"].get<std::vector<std::string>>(); }
    bool Showing(const std::string& name) {
        const auto open = Dialogs();
        return std::find(open.begin(), open.end(), name) != open.end();
    }
    void Decline() {
        ASSERT_TRUE(Click("backButton"));
        Step(0.2f);
        FinishAnyAdvert();
        Step(1.0f);
    }
    // An interstitial may come before a dialog closes; the player sits it out.
    void FinishAnyAdvert() {
        if (!State()["ads"]["showing"].is_null()) Cmd({{"cmd", "ads"}, {"finish", "completed"}});
    }
    void WatchTheVideo() {
        ASSERT_TRUE(Click("watchButton"));
        Step(0.3f);
        Cmd({{"cmd", "ads"}, {"finish", "completed"}});
        Step(1.5f);
    }
    int Setting(const std::string& key) {
        auto v = Cmd({{"cmd", "settings"}, {"get", {key}}})["values"][key];
        return v.is_number() ? v.get<int>() : -1;
    }
    // Drops any piece that fits until the game ends again or the moves run out.
    void PlayUntilTheEnd() {
        for (int move = 0; move < 200 && Game().curState == GameState::None; ++move) {
            bool dropped = false;
            const auto waiting = Game().LiveWidgets();
            for (int i = 0; i < int(waiting.size()) && !dropped; ++i) {
                for (auto* cell : Game().allWood) {
                    std::vector<MainGameController::Wood*> covered;
                    if (Game().CanCombine(waiting[size_t(i)], cell, covered)) {
                        dropped = DropOnCell(i, cell->rowNum, cell->columnNum);
                        break;
                    }
                }
            }
            if (!dropped) Step(0.6f);
        }
        Step(2.5f);
    }
};

TEST_F(ClassicLifecycleTest, TheContinueIsOfferedOncePerGame) {
    StartLosingGame();
    Cmd({{"cmd", "ads"}, {"rewarded", "ready"}, {"interstitial", "none"}});
    LoseTheGame();
    ASSERT_TRUE(Showing("GameOverAdDialog"));
    EXPECT_EQ(Game().backLifeNum, 1);
    WatchTheVideo();
    EXPECT_FALSE(Showing("GameOverAdDialog"));
    EXPECT_EQ(Game().curState, GameState::None);
    ASSERT_EQ(Game().LiveWidgets().size(), 3u);
    for (const WoodyWidget* piece : Game().LiveWidgets()) EXPECT_LE(piece->id, 8);

    // The second end of the same game goes straight to the lose dialog.
    PlayUntilTheEnd();
    ASSERT_EQ(Game().curState, GameState::Fail);
    EXPECT_FALSE(Showing("GameOverAdDialog"));
    ASSERT_TRUE(Showing("LoseDialog"));
    EXPECT_EQ(Game().backLifeNum, 1);

    // A new game offers it again.
    ASSERT_TRUE(Click("retryButton"));
    Step(0.2f);
    FinishAnyAdvert();
    Step(1.5f);
    EXPECT_EQ(Game().backLifeNum, 0);
    EXPECT_EQ(Game().curState, GameState::None);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(ClassicLifecycleTest, DecliningShowsTheLoseDialogAndLeavesNoSavedGame) {
    StartLosingGame(70);
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    ASSERT_NE(ReadSavedGame(), "");
    LoseTheGame();
    Decline();
    EXPECT_TRUE(Showing("LoseDialog"));
    EXPECT_FALSE(Showing("GameOverAdDialog"));
    EXPECT_EQ(ReadSavedGame(), "");
    // A later background while ended keeps it that way.
    Cmd({{"cmd", "app"}, {"event", "focus_lost"}});
    EXPECT_EQ(ReadSavedGame(), "");
    // The next classic screen starts afresh.
    LoadScene("MainGame", 1.5f);
    EXPECT_TRUE(Game().allBlock.empty());
    EXPECT_EQ(Game().score, 0);
}

TEST_F(ClassicLifecycleTest, BackgroundWhileTheOfferShowsClearsTheSavedGame) {
    StartLosingGame(70);
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    ASSERT_NE(ReadSavedGame(), "");
    LoseTheGame();
    ASSERT_TRUE(Showing("GameOverAdDialog"));
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    EXPECT_EQ(ReadSavedGame(), "");
}

TEST_F(ClassicLifecycleTest, TheUnlockDialogComesOnceAtAThousand) {
    struct Case {
        int score;
        const char* dialog;
        int lockAfter;
    };
    // The settings persist from case to case, as on one device.
    const Case cases[] = {{999, "LoseDialog", 1}, {1000, "ChallengeUnlockDialog", 0}, {2500, "LoseDialog", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        StartLosingGame(c.score - 1);
        LoseTheGame();
        Decline();
        EXPECT_TRUE(Showing(c.dialog));
        EXPECT_EQ(Setting("LockChallenge"), c.lockAfter);
    }
}

TEST_F(ClassicLifecycleTest, TheBestScoreIsWrittenOnlyWhenPassed) {
    struct Case {
        int restored;  // the losing move adds one point
        int best;
        int stored;
    };
    const Case cases[] = {{40, 50, 50}, {49, 50, 50}, {50, 50, 51}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restored);
        Launch();
        Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"HigherScore", c.best}}}});
        WriteSavedGame(Record(c.restored, Checkerboard(10), {{19, 0}, {1, 2}}));
        LoadScene("MainGame", 1.0f);
        LoseTheGame();
        Decline();
        EXPECT_EQ(Setting("HigherScore"), c.stored);
    }
}

TEST_F(ClassicLifecycleTest, ANewGameClearsTheBoardButNotTheSavedGame) {
    StartClassic(Record(30, {{0, 0}, {9, 9}}, {{1, 0}}));
    Cmd({{"cmd", "app"}, {"event", "pause"}});
    const std::string saved = ReadSavedGame();
    Game().ResetGame();
    Step(1.0f);
    EXPECT_EQ(Game().score, 0);
    EXPECT_TRUE(Game().allBlock.empty());
    EXPECT_EQ(Game().LiveWidgets().size(), 3u);
    for (const auto* cell : Game().allWood) EXPECT_EQ(cell->type, WoodType::Empty);
    EXPECT_EQ(ReadSavedGame(), saved);
    ExpectBoardConsistent();
}

// The wait before the end dialog is no longer the end once a refresh brings a piece that fits;
// either way one end at most is shown.
TEST_F(ClassicLifecycleTest, ARefreshBeforeTheEndDialogDecidesAfresh) {
    auto board = Checkerboard(10);
    for (int c : {1, 3, 5, 7}) board.emplace_back(9, c);  // row 9 full but for its last cell
    StartClassic(Record(0, board, {{19, 0}, {1, 2}}));
    UserData::SetMoney(500);
    ASSERT_TRUE(DropOnCell(1, 9, 9));  // clears row 9: the end waits a second
    ASSERT_EQ(Game().curState, GameState::Fail);
    ASSERT_TRUE(Game().IsEndPending());
    ASSERT_TRUE(Click("refreshBtn"));
    Step(0.6f);
    const bool fits = !Game().CheckGameEnd();
    Step(2.5f);
    if (fits) {
        EXPECT_EQ(Game().curState, GameState::None);
        EXPECT_TRUE(Dialogs().empty());
    } else {
        EXPECT_EQ(Game().curState, GameState::Fail);
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"GameOverAdDialog"});
    }
}
