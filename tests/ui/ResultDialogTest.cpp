/*
 * Opens the game's result dialogs through their static ShowDialog calls, clicks their buttons by
 * name and checks the scene, score, sounds, coins or callbacks that follow. A typical test
 * launches the game, loads a scene, shows a dialog, steps past its opening, clicks, ends the
 * advert if one is showing, and steps again before looking at the outcome. Where order matters, a
 * test checks shortly before and shortly after the expected moment, so an action that comes too
 * early fails as surely as one that never comes. ContinueOfferTest builds on the same fixture and
 * counts the callbacks handed to the continue offer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/ChallengeUnlockDialog.h"
#include "ui/CompletedChallengeDialog.h"
#include "ui/GameOverAdDialog.h"
#include "ui/LoseDialog.h"
#include "ui/UiFixture.h"
#include "ui/WinDialog.h"
#include "ui/WinGuideDialog.h"

namespace {

using Strings = std::vector<std::string>;

class ResultDialogTest : public UiFixture {
protected:
    // Coins that appear under the dialog's node within the next frames (each flies away and
    // removes itself, so they are counted as they come).
    int CoinsSpawned(engine::Node* dialog, int frames) {
        // Stepping one frame at a time catches a coin that lives only briefly; a single look after
        // all the frames could miss it.
        int spawned = 0;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            for (const auto& child : dialog->Children()) {
                if (child->name != "CoinPre") continue;
                // A coin stays a child for several frames, so it counts only the first time it is
                // met.
                if (std::find(seen.begin(), seen.end(), engine::Ref<engine::Node>(child.get())) != seen.end()) continue;
                seen.emplace_back(child.get());
                ++spawned;
            }
        }
        return spawned;
    }
    // Kept between calls, so consecutive counts in one test add up without counting a coin twice.
    std::vector<engine::Ref<engine::Node>> seen;
};

TEST_F(ResultDialogTest, TheLoseDialogShowsTheScoreAndPlaysItsSound) {
    // Zero is tried as well, since it must appear as "0" and not as an empty label.
    for (int score : {0, 1234}) {
        Launch();
        LoadScene("MainGame");
        // Discards the sounds of launching and loading, so "game_over" below can only come from
        // the dialog.
        Played();
        ASSERT_NE(LoseDialog::ShowDialog(score), nullptr);
        // Read before Dialogs(), which takes a snapshot of its own and would use up the sounds.
        const Strings played = Played();
        EXPECT_EQ(LabelText("scoreText"), std::to_string(score));
        EXPECT_EQ(Dialogs(), Strings{"LoseDialog"});
        EXPECT_NE(std::find(played.begin(), played.end(), "game_over"), played.end());
    }
}

TEST_F(ResultDialogTest, EveryWayOutOfTheLoseDialogButRetryGoesHomeAfterAnInterstitial) {
    for (const char* button : {"homeButton", "closeButton"}) {
        SCOPED_TRACE(button);
        Launch();
        LoadScene("MainGame");
        LoseDialog::ShowDialog(10);
        Step(0.6f);
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(Ads()["showing"], "interstitial");
        Step(1.0f);
        EXPECT_EQ(Scene(), "MainGame");  // nothing moves while the advert shows
        FinishAd("completed");
        Step(1.0f);
        EXPECT_EQ(Scene(), "Main");
    }
}

TEST_F(ResultDialogTest, RetryStartsTheNewGameOnlyWhenTheCloseCompletes) {
    Launch();
    LoadScene("MainGame");
    MainGameController* game = MainGameController::Instance();
    ASSERT_NE(game, nullptr);
    // Any score but 0 would do: the reset to 0 is how the test sees that a new game has begun.
    game->score = 321;
    LoseDialog::ShowDialog(321);
    Step(0.6f);
    ASSERT_TRUE(Click("retryButton"));
    FinishAd("completed");
    // The close has to end between 0.25 s and 0.35 s after the advert: the old score still stands
    // at the first check and is gone at the second.
    Step(0.25f);
    EXPECT_EQ(game->score, 321);
    EXPECT_EQ(Dialogs(), Strings{"LoseDialog"});
    Step(0.1f);
    EXPECT_EQ(game->score, 0);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(Scene(), "MainGame");
}

TEST_F(ResultDialogTest, WithoutAnInterstitialTheActionRunsAtOnce) {
    Launch();
    SetAds("ready", "none");
    LoadScene("MainGame");
    LoseDialog::ShowDialog(5);
    Step(0.6f);
    ASSERT_TRUE(Click("homeButton"));
    EXPECT_TRUE(Ads()["showing"].is_null());
    // No time is stepped after the click, so the curtain must already be in use when the click
    // returns.
    EXPECT_TRUE(State()["curtain"].get<bool>());
    Step(1.0f);
    EXPECT_EQ(Scene(), "Main");
}

// The continue offer, with counters for the game's two callbacks.
class ContinueOfferTest : public ResultDialogTest {
protected:
    void Open() {
        Launch();
        SetAds(rewarded, "ready");
        LoadScene("MainGame");
        // Cleared before the offer opens, so the counts belong to this offer alone.
        declined = continued = 0;
        ASSERT_NE(GameOverAdDialog::ShowDialog([this] { ++declined; }, [this] { ++continued; }), nullptr);
        Step(0.6f);
    }
    // The rewarded advert's state that Open() applies; a test that wants no video must change it
    // before calling Open().
    std::string rewarded = "ready";
    int declined = 0;
    int continued = 0;
};

TEST_F(ContinueOfferTest, AWatchedVideoClosesTheOfferAndThenGrantsTheContinueOnce) {
    Open();
    EXPECT_TRUE(Showing("watchButton"));
    EXPECT_FALSE(Showing("videoLoading"));
    ASSERT_TRUE(Click("watchButton"));
    EXPECT_EQ(Ads()["showing"], "rewarded");
    FinishAd("completed");
    Frames(1);
    const Strings played = Played();
    EXPECT_NE(std::find(played.begin(), played.end(), "reward"), played.end());
    EXPECT_EQ(continued, 0);  // granted once the offer has slid out
    Step(0.4f);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(declined, 0);
    EXPECT_TRUE(Dialogs().empty());
    // Two more seconds would reveal a second grant.
    Step(2.0f);
    EXPECT_EQ(continued, 1);
}

TEST_F(ContinueOfferTest, ASkippedVideoLeavesTheOfferOpen) {
    Open();
    ASSERT_TRUE(Click("watchButton"));
    FinishAd("skipped");
    Step(1.0f);
    EXPECT_EQ(Dialogs(), Strings{"GameOverAdDialog"});
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(declined, 0);
    EXPECT_TRUE(Showing("watchButton"));
}

TEST_F(ContinueOfferTest, DecliningPassesAnInterstitialAndTheCloseBeforeTheGameEnds) {
    Open();
    ASSERT_TRUE(Click("backButton"));
    EXPECT_EQ(Ads()["showing"], "interstitial");
    Step(1.0f);
    EXPECT_EQ(declined, 0);
    FinishAd("completed");
    // As with retry, the callback is due between 0.25 s and 0.35 s after the advert ends.
    Step(0.25f);
    EXPECT_EQ(declined, 0);
    Step(0.1f);
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(ContinueOfferTest, WithNoVideoReadyTheOfferWaitsAndMayBeDeclined) {
    rewarded = "none";
    Open();
    EXPECT_FALSE(Showing("watchButton"));
    EXPECT_TRUE(Showing("videoLoading"));
    ASSERT_TRUE(Click("backButton"));
    // Only the rewarded video is missing here; Open() still makes the interstitial ready, and it
    // has to end before the offer closes.
    FinishAd("completed");
    Step(0.4f);
    EXPECT_EQ(declined, 1);
}

TEST_F(ContinueOfferTest, AVideoThatLoadsWhileTheOfferIsOpenShowsTheWatchButton) {
    rewarded = "none";
    Open();
    ASSERT_FALSE(Showing("watchButton"));
    // The offer is not reopened: it must notice the video by itself within the next second.
    SetAds("ready", "ready");
    Step(1.0f);
    EXPECT_TRUE(Showing("watchButton"));
    EXPECT_FALSE(Showing("videoLoading"));
    ASSERT_TRUE(Click("watchButton"));
    FinishAd("completed");
    Step(0.4f);
    EXPECT_EQ(continued, 1);
}

TEST_F(ResultDialogTest, TheWinDialogsNextButtonFollowsTheDaysProgress) {
    struct Case {
        int locked, count;
        const char* scene;
    };
    // With the challenge unlocked, a count of 2 still leads to another puzzle and 3 is the first
    // that leads home; a lock of 1 leads home even at count 0.
    const Case cases[] = {{0, 0, "Game"}, {0, 2, "Game"}, {0, 3, "Main"}, {0, 4, "Main"}, {1, 0, "Main"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.locked) + "/" + std::to_string(c.count));
        Launch();
        // Without an interstitial no advert can hold up the scene change, so 0.35 s after the
        // click is enough.
        SetAds("ready", "none");
        LoadScene("Game");
        SetSettings({{"LockChallenge", c.locked}, {"ChallengeCount", c.count}});
        ASSERT_NE(WinDialog::ShowDialog(10), nullptr);
        Step(0.6f);
        ASSERT_TRUE(Click("nextButton"));
        Step(0.35f);
        EXPECT_EQ(Scene(), c.scene);
        EXPECT_TRUE(Dialogs().empty());  // the scene change removed the dialog
    }
}

TEST_F(ResultDialogTest, TheWinDialogShowsTheAwardWithFiveCoinsAndItsSound) {
    Launch();  // the home screen's coin counter is where the coins fly
    Played();
    WinDialog* dialog = WinDialog::ShowDialog(25);
    ASSERT_NE(dialog, nullptr);
    const Strings played = Played();
    EXPECT_NE(std::find(played.begin(), played.end(), "victory"), played.end());
    EXPECT_EQ(LabelText("coinCountText"), "+10");  // the fixed award, not the context's figure
    EXPECT_EQ(CoinsSpawned(dialog->node, 5), 0);   // 0.083 s
    EXPECT_EQ(CoinsSpawned(dialog->node, 2), 1);   // 0.117 s
    // Together 0 + 1 + 4 make the five coins; a sixth within these sixty frames would fail the
    // test.
    EXPECT_EQ(CoinsSpawned(dialog->node, 60), 4);
}

TEST_F(ResultDialogTest, TheWinDialogsHomeAndCloseGoHomeAfterAnInterstitial) {
    for (const char* button : {"homeButton", "closeButton"}) {
        SCOPED_TRACE(button);
        Launch();
        LoadScene("Game");
        WinDialog::ShowDialog(10);
        Step(0.6f);
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(Ads()["showing"], "interstitial");
        FinishAd("completed");
        Step(1.0f);
        EXPECT_EQ(Scene(), "Main");
    }
}

TEST_F(ResultDialogTest, TheTutorialWinDialogLeadsOnWithoutAdverts) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case& c : {Case{"nextButton", "Game"}, Case{"homeButton", "Main"}, Case{"closeButton", "Main"}}) {
        SCOPED_TRACE(c.button);
        Launch();
        LoadScene("Game");
        ASSERT_NE(WinGuideDialog::ShowDialog(), nullptr);
        Step(0.6f);
        ASSERT_TRUE(Click(c.button));
        // Adverts are left as Launch() sets them, the same state in which WinDialog's home button
        // does show an interstitial, so their absence is this dialog's doing.
        EXPECT_TRUE(Ads()["showing"].is_null());
        Step(1.0f);
        EXPECT_EQ(Scene(), c.scene);
    }
}

TEST_F(ResultDialogTest, TheChallengeUnlockDialogShowsTheScoreAndEitherButtonGoesHome) {
    for (const char* button : {"homeButton", "closeButton"}) {
        SCOPED_TRACE(button);
        Launch();
        LoadScene("MainGame");
        ASSERT_NE(ChallengeUnlockDialog::ShowDialog(1200), nullptr);
        Step(0.6f);
        EXPECT_EQ(LabelText("scoreText"), "1200");
        ASSERT_TRUE(Click(button));
        // No advert is finished here, so one that held up the way home would leave the scene at
        // "MainGame".
        Step(1.0f);
        EXPECT_EQ(Scene(), "Main");
    }
}

TEST_F(ResultDialogTest, TheCompletedChallengeDialogShowersCoinsAndGoesHome) {
    for (const char* button : {"homeButton", "closeButton"}) {
        SCOPED_TRACE(button);
        Launch();
        CompletedChallengeDialog* dialog = CompletedChallengeDialog::ShowDialog(10);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(LabelText("coinCountText"), "+10");
        // The second round launches the game again, and its coins must be counted afresh.
        seen.clear();
        EXPECT_EQ(CoinsSpawned(dialog->node, 5), 0);
        EXPECT_EQ(CoinsSpawned(dialog->node, 2), 1);
        EXPECT_EQ(CoinsSpawned(dialog->node, 40), 4);
        ASSERT_TRUE(Click(button));
        // The dialog was opened straight after launch, without loading a puzzle, so the curtain
        // and the emptied dialog list show that the button acted, beyond the scene's name.
        EXPECT_TRUE(State()["curtain"].get<bool>());
        Step(1.0f);
        EXPECT_EQ(Scene(), "Main");
        EXPECT_TRUE(Dialogs().empty());
    }
}

}  // namespace
