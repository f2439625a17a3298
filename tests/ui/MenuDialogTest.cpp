/*
 * Opens the settings, pause and shop dialogs and the tip panel, and checks what their buttons
 * store, pay and close. A test launches the game, prepares settings or ad states, opens the dialog
 * by a click or a direct call, and lets time run before it clicks inside. The pause dialog's
 * continue, back, home and retry buttons show an interstitial first, so FinishAd has to come
 * before the close and whatever follows it; the shop pays only after its rewarded video in the
 * same way. Dialogs and panels are listed apart, so the tip panel is looked for in Panels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classic/GameType.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/WoodyWidget.h"
#include "storage/UserData.h"
#include "ui/Dialog.h"
#include "ui/PauseDialog.h"
#include "ui/SettingDialog.h"
#include "ui/ShopDialog.h"
#include "ui/TipPanel.h"
#include "ui/UiFixture.h"

namespace {

using Strings = std::vector<std::string>;

class MenuDialogTest : public UiFixture {
protected:
    // Reads the state of the audio itself, so a test can tell a switch that only stores its value
    // from one that also acts on the music.
    bool MusicMuted() { return State()["audio"]["musicMuted"].get<bool>(); }
    std::string IconOf(const std::string& button) {
        engine::Node* icon = E().Find(button + "/Icon");
        if (!icon) return "";
        auto* image = icon->GetComponent<engine::Image>();
        return image && image->sprite ? image->sprite->name : "";
    }
};

TEST_F(MenuDialogTest, TheSettingsOfAFreshInstallCreateBothSwitchesOn) {
    Launch();
    ASSERT_TRUE(Setting("MusicState").is_null());
    ASSERT_TRUE(Click("settingBtn"));
    Step(0.6f);
    // Both keys are written by opening the dialog, before any switch is touched; 0 stands for on
    // and 1 for off.
    EXPECT_EQ(Setting("MusicState"), 0);
    EXPECT_EQ(Setting("ShoundState"), 0);
    SettingDialog* dialog = E().Find("SettingDialog")->GetComponent<SettingDialog>();
    EXPECT_EQ(dialog->musicState, 0);
    EXPECT_EQ(dialog->soundState, 0);
}

TEST_F(MenuDialogTest, TheSwitchesFlipTheirStoredStateAndTheMusic) {
    // The same switches stand in the settings (home) and the pause dialog (classic game).
    struct Case {
        const char* scene;
        const char* open;  // a button, or empty to open the pause dialog directly
        const char* dialog;
    };
    for (const Case& c : {Case{"Main", "settingBtn", "SettingDialog"}, Case{"MainGame", "", "PauseDialog"}}) {
        SCOPED_TRACE(c.dialog);
        Launch();
        LoadScene(c.scene);
        if (*c.open) ASSERT_TRUE(Click(c.open));
        else PauseDialog::ShowDialog();
        Step(0.6f);
        // Settings outlive a Launch, so the second case relies on the first one having put both
        // switches back to 0.
        EXPECT_FALSE(MusicMuted());
        ASSERT_TRUE(Click(std::string(c.dialog) + "/Frame/musicButton"));
        EXPECT_EQ(Setting("MusicState"), 1);
        EXPECT_TRUE(MusicMuted());
        ASSERT_TRUE(Click(std::string(c.dialog) + "/Frame/musicButton"));
        EXPECT_EQ(Setting("MusicState"), 0);
        EXPECT_FALSE(MusicMuted());
        ASSERT_TRUE(Click(std::string(c.dialog) + "/Frame/soundButton"));
        EXPECT_EQ(Setting("ShoundState"), 1);
        EXPECT_FALSE(MusicMuted());
        ASSERT_TRUE(Click(std::string(c.dialog) + "/Frame/soundButton"));
        EXPECT_EQ(Setting("ShoundState"), 0);
    }
}

TEST_F(MenuDialogTest, TheSwitchesShowTheStoredStatesWhenOpened) {
    Launch();
    // One is off and one is on, so a dialog that mixed up the two keys would fail.
    SetSettings({{"MusicState", 1}, {"ShoundState", 0}});
    ASSERT_TRUE(Click("settingBtn"));
    Step(0.6f);
    SettingDialog* dialog = E().Find("SettingDialog")->GetComponent<SettingDialog>();
    EXPECT_EQ(dialog->musicState, 1);
    EXPECT_EQ(dialog->soundState, 0);
}

TEST_F(MenuDialogTest, ThePauseDialogsContinueAndBackPassAnInterstitialBeforeClosing) {
    for (const char* button : {"continueButton", "backButton"}) {
        SCOPED_TRACE(button);
        Launch();
        LoadScene("MainGame");
        PauseDialog::ShowDialog();
        Step(0.6f);
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(Ads()["showing"], "interstitial");
        // A whole second passes with the ad still up, more than the 0.4 seconds that are enough
        // for the close later, so the dialog is shown to wait for the ad and not for a timer.
        Step(1.0f);
        EXPECT_EQ(Dialogs(), Strings{"PauseDialog"});
        FinishAd("completed");
        Step(0.4f);
        EXPECT_TRUE(Dialogs().empty());
        EXPECT_EQ(Scene(), "MainGame");
    }
}

TEST_F(MenuDialogTest, GoingHomeFromThePauseDialogStoresTheUnlockWithoutADialog) {
    Launch();
    LoadScene("MainGame");
    MainGameController* game = MainGameController::Instance();
    // The score and the record flag are set by hand in place of playing. Going home must then turn
    // the lock from its first-run 1 to 0 and store 1200 as the best score.
    game->score = 1200;
    game->breakHigherScore = true;
    // The file is removed so that the one found at the end can only have been written after this
    // point.
    std::filesystem::remove(dataDir / "GameDataSaved.json");
    PauseDialog::ShowDialog();
    Step(0.6f);
    ASSERT_TRUE(Click("homeButton"));
    FinishAd("completed");
    Step(1.0f);
    EXPECT_EQ(Scene(), "Main");
    EXPECT_EQ(Setting("LockChallenge"), 0);
    EXPECT_EQ(Setting("HigherScore"), 1200);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(std::filesystem::exists(dataDir / "GameDataSaved.json"));  // the unfinished game is kept
}

TEST_F(MenuDialogTest, RetryFromThePauseDialogStartsANewGameWhenTheCloseCompletes) {
    Launch();
    LoadScene("MainGame");
    MainGameController* game = MainGameController::Instance();
    game->score = 77;
    PauseDialog::ShowDialog();
    Step(0.6f);
    ASSERT_TRUE(Click("retryButton"));
    FinishAd("completed");
    // The new game waits for the close: 0.25 seconds after the ad the score is still 77, and at
    // 0.35 it is 0. Retry resets the same controller, so the pointer taken before it is still the
    // one to ask.
    Step(0.25f);
    EXPECT_EQ(game->score, 77);
    Step(0.1f);
    EXPECT_EQ(game->score, 0);
}

TEST_F(MenuDialogTest, TheShopShowsTheBalanceAndPaysTenCoinsForAWatchedVideoOnItsClose) {
    Launch();
    SetSettings({{"Money", 35}});
    ASSERT_TRUE(Click("coinBtn"));
    Step(0.6f);
    EXPECT_EQ(LabelText("ShopDialog/Frame/coinText"), "35");
    EXPECT_TRUE(Showing("videoIcon"));
    EXPECT_FALSE(Showing("videoLoading"));
    ASSERT_TRUE(Click("videoButton"));
    EXPECT_EQ(Ads()["showing"], "rewarded");
    EXPECT_EQ(UserData::Money(), 35);
    FinishAd("completed");
    // The reward arrives within one frame of the ad's end, 35 + 10 = 45, and both the shop's label
    // and the home screen's label behind it follow. The extra second below shows that it is paid
    // once.
    Frames(1);
    EXPECT_EQ(UserData::Money(), 45);
    EXPECT_EQ(LabelText("ShopDialog/Frame/coinText"), "45");
    EXPECT_EQ(LabelText("Canvas/coinBtn/coinText"), "45");
    Step(1.0f);
    EXPECT_EQ(UserData::Money(), 45);
}

TEST_F(MenuDialogTest, AShopVideoClosedEarlyPaysNothing) {
    Launch();
    ASSERT_TRUE(Click("coinBtn"));
    Step(0.6f);
    ASSERT_TRUE(Click("videoButton"));
    FinishAd("skipped");
    Step(0.5f);
    EXPECT_EQ(UserData::Money(), 100);
    EXPECT_EQ(Dialogs(), Strings{"ShopDialog"});
}

TEST_F(MenuDialogTest, TheShopWithoutAVideoShowsItLoadingAndRefusesTheButton) {
    Launch();
    // The first argument is the state of the rewarded video, the one the shop's button depends on.
    SetAds("none", "ready");
    ASSERT_TRUE(Click("coinBtn"));
    Step(0.6f);
    EXPECT_FALSE(Showing("videoIcon"));
    EXPECT_TRUE(Showing("videoLoading"));
    EXPECT_FALSE(Click("videoButton"));
    EXPECT_TRUE(Ads()["showing"].is_null());
    ASSERT_TRUE(Click("ShopDialog/Frame/closeButton"));
    Step(0.4f);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(MenuDialogTest, AVideoThatLoadsWhileTheShopIsOpenEnablesTheButton) {
    Launch();
    SetAds("none", "ready");
    ASSERT_TRUE(Click("coinBtn"));
    Step(0.6f);
    ASSERT_TRUE(Showing("videoLoading"));
    SetAds("ready", "ready");
    // The shop is not reopened, so it has to notice the loaded video by itself while it is open.
    Step(1.0f);
    EXPECT_TRUE(Showing("videoIcon"));
    EXPECT_FALSE(Showing("videoLoading"));
    ASSERT_TRUE(Click("videoButton"));
    EXPECT_EQ(Ads()["showing"], "rewarded");
}

TEST_F(MenuDialogTest, TheBackKeyClosesTheTopmostDialog) {
    Launch();
    ASSERT_TRUE(Click("settingBtn"));
    Step(0.6f);
    ASSERT_TRUE(Click("coinBtn") == false);  // the settings dialog covers the home screen
    // The close is called directly here. It answers true when it found a dialog to close and false
    // when none is open, as the last check shows.
    EXPECT_TRUE(Dialog<>::TryCloseDialog());
    Step(0.4f);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(Dialog<>::TryCloseDialog());
}

// The tip panel before a classic refresh.
class TipPanelTest : public MenuDialogTest {
protected:
    std::vector<int> WaitingIds() {
        std::vector<int> ids;
        for (WoodyWidget* widget : MainGameController::Instance()->LiveWidgets()) ids.push_back(widget->id);
        return ids;
    }
};

TEST_F(TipPanelTest, OkReplacesTheWaitingPiecesAndTakesSixtyCoinsNeverBelowZero) {
    // With 100 coins 40 are left; with 50 the price would give -10, so the balance stops at 0
    // while the pieces are still replaced.
    for (int money : {100, 50}) {
        SCOPED_TRACE(money);
        Launch();
        SetSettings({{"Money", money}, {"NeedGuide", 0}});
        LoadScene("MainGame");
        // The old nodes are remembered by address alone and are not read after the refresh, when
        // they may be destroyed.
        const std::vector<engine::Node*> before = [&] {
            std::vector<engine::Node*> nodes;
            for (WoodyWidget* w : MainGameController::Instance()->LiveWidgets()) nodes.push_back(w->node);
            return nodes;
        }();
        ASSERT_NE(TipPanel::ShowPanel(GameType::MainGame), nullptr);
        Frames(1);
        EXPECT_EQ(Panels(), Strings{"TipPanel"});
        EXPECT_EQ(LabelText("tipText"), "It costs 60 gold pieces to reset three blocks.");
        Step(0.3f);
        ASSERT_TRUE(Click("okBtn"));
        Step(1.0f);
        EXPECT_EQ(UserData::Money(), std::max(0, money - 60));
        EXPECT_TRUE(Panels().empty());
        std::vector<engine::Node*> after;
        for (WoodyWidget* w : MainGameController::Instance()->LiveWidgets()) after.push_back(w->node);
        EXPECT_EQ(after.size(), 3u);
        for (engine::Node* n : after) EXPECT_EQ(std::find(before.begin(), before.end(), n), before.end());
    }
}

TEST_F(TipPanelTest, StopAskingStoresTheWishAndChangesNothingElse) {
    struct Case {
        GameType type;
        const char* scene;
        const char* key;
        const char* text;
    };
    // Each game type has its own key and text, so the question can be off for the classic refresh
    // and still come up for the challenge hint.
    const Case cases[] = {
        {GameType::MainGame, "MainGame", "MainGameRefreshDontTip", "It costs 60 gold pieces to reset three blocks."},
        {GameType::Challenge, "Game", "ChallengeGameRefreshDontTip", "It costs 60 gold pieces to hint."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Launch();
        SetSettings({{"NeedGuide", 0}, {"IsFirstPlayChallenge", 1}});
        LoadScene(c.scene);
        ASSERT_NE(TipPanel::ShowPanel(c.type), nullptr);
        Step(0.3f);
        EXPECT_EQ(LabelText("tipText"), c.text);
        ASSERT_TRUE(Click("dontDisplayBtn"));
        Step(0.3f);
        EXPECT_EQ(Setting(c.key), 1);
        EXPECT_EQ(UserData::Money(), 100);
        EXPECT_TRUE(Panels().empty());
    }
}

TEST_F(TipPanelTest, CancelClosesThePanelWithoutCharging) {
    Launch();
    LoadScene("MainGame");
    ASSERT_NE(TipPanel::ShowPanel(GameType::MainGame), nullptr);
    Step(0.3f);
    ASSERT_TRUE(Click("closeBtn"));
    Step(0.3f);
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(UserData::Money(), 100);
}

}  // namespace

namespace {

TEST_F(TipPanelTest, OkInTheChallengeBuysAHintThroughTheLevel) {
    Launch();
    SetSettings({{"IsFirstPlayChallenge", 1}});
    LoadScene("Game");
    // The panel buys the hint through the running level, so a level has to be up before the panel
    // opens.
    ASSERT_FALSE(State()["challenge"].is_null());
    ASSERT_NE(TipPanel::ShowPanel(GameType::Challenge), nullptr);
    Step(0.3f);
    ASSERT_TRUE(Click("okBtn"));
    Step(0.5f);
    // Were the panel to charge as well as the level, 120 would be due and the balance would not be
    // 40.
    EXPECT_EQ(UserData::Money(), 40);  // the level charged its price, once
    EXPECT_EQ(State()["challenge"]["hinted"].size(), 1u);
    EXPECT_TRUE(Panels().empty());
}

}  // namespace
