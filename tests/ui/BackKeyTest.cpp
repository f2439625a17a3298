// The back key on every dialog and panel, pressed as a player presses it: a key event through the
// engine's input routing, the path the window's Esc takes. Each screen answers as the button the
// key stands for would, and the key pays or loses nothing that button would not.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "challenge/ChallengeFixture.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "ui/Dialog.h"
#include "ui/LoadingDialog.h"

namespace {

using Json = nlohmann::json;
using Strings = std::vector<std::string>;

class BackKeyTest : public ChallengeFixture {
  protected:
    void Key() { Cmd({{"cmd", "key"}, {"key", "back"}}); }
    Strings Dialogs() { return State()["dialogs"].get<Strings>(); }
    Strings Panels() { return State()["panels"].get<Strings>(); }
    void Set(const Json& values) { Cmd({{"cmd", "settings"}, {"set", values}}); }

    // What the player earned and how far they got: what no back key may pay or take.
    Json Kept() {
        return Cmd({{"cmd", "settings"},
                    {"get", {"Money", "PlayLevelId", "NextLevelId", "ChallengeCount", "IsFirstPlayChallenge"}}})["values"];
    }
    // Everything a press can change that a player would notice, or that is kept.
    Json Observe() {
        const Json state = State();
        Json seen = {{"scene", state["scene"]},     {"dialogs", state["dialogs"]},
                     {"panels", state["panels"]},   {"advert", state["ads"]["showing"]},
                     {"sounds", state["audio"]["played"]},
                     {"progress", Kept()},
                     {"stored", Cmd({{"cmd", "settings"}, {"get", {"HigherScore", "LockChallenge"}}})["values"]}};
        if (!state["classic"].is_null()) {
            const Json& classic = state["classic"];
            seen["classic"] = {{"score", classic["score"]}, {"curState", classic["curState"]},
                               {"backLifeNum", classic["backLifeNum"]}, {"cells", classic["cells"]}};
        }
        return seen;
    }
    // Lets every animation, advert and scene change that the press set off come to its end.
    void Settle() {
        Step(0.6f);
        for (int i = 0; i < 3 && !State()["ads"]["showing"].is_null(); ++i) {
            Cmd({{"cmd", "ads"}, {"finish", "completed"}});
            Step(1.5f);
        }
        Step(1.0f);
    }

    // --- the screens, each reached as a player reaches it, on a fresh install ---

    void Home(const Json& settings = Json::object()) {
        Launch();
        Json all = {{"Money", 30}};
        all.update(settings);
        Set(all);
        Step(0.5f);
    }
    // savedGame: the unfinished game the screen opens with ("" for a new game).
    void Classic(const Json& settings = Json::object(), const std::string& savedGame = "") {
        Launch();
        // Written by this run: the last one's quit saved its own game over any written before.
        if (!savedGame.empty()) std::ofstream(dataDir / "GameDataSaved.json") << savedGame;
        Json all = {{"NeedGuide", 0}, {"Money", 100}};
        all.update(settings);
        Set(all);
        LoadScene("MainGame", 1.0f);
        ASSERT_NE(MainGameController::Instance(), nullptr);
    }
    // A classic game that has just ended with the continue offer: a checkerboard with the single
    // block (id 1) and the big square (id 19) waiting, and the block dropped into the free corner.
    void ClassicEnded(int score, const Json& settings = Json::object()) {
        nlohmann::ordered_json record = {{"Score", score}, {"AllBlock", Json::array()}};
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                if ((row + column) % 2 == 1)
                    record["AllBlock"].push_back({{"ColorID", 4}, {"RowNum", row}, {"ColumnNum", column}});
            }
        }
        record["widgets"] = {{{"Id", 19}, {"Index", 0}, {"X", 0.0}, {"Y", 0.0}},
                             {{"Id", 1}, {"Index", 2}, {"X", 0.0}, {"Y", 0.0}}};
        Classic(settings, record.dump());
        const Json classic = State()["classic"];
        const int single = classic["widgets"][0]["id"] == 1 ? 0 : 1;
        ASSERT_EQ(classic["widgets"][size_t(single)]["id"], 1);
        Cmd({{"cmd", "drag_piece"}, {"mode", "classic"}, {"index", single}, {"to", classic["cellCentres"][0]}});
        Step(0.8f);
        ASSERT_EQ(Dialogs(), Strings{"GameOverAdDialog"});
    }
    // The continue offer declined, as its button does, and the interstitial sat out.
    void Decline() {
        ASSERT_TRUE(Click("backButton"));
        Settle();
    }
    // The small level won, with today's count of wins before it.
    void LevelWon(int challengeCount) {
        OpenLevel(SMALL_GRID, SMALL_PIECES, Progress(5, 6, 100, challengeCount));
        for (int piece = 0; piece < 4; ++piece) FitAtSolution(piece);
        Step(0.8f);
    }
    void TutorialDone() {
        Json settings = ChallengeFixture::Progress(8, 9, 100, 1);
        settings["IsFirstPlayChallenge"] = 0;
        OpenShipped(settings);
        const size_t pieces = Challenge()["pieces"].size();
        for (size_t piece = 0; piece < pieces; ++piece) FitAtSolution(int(piece));
        Step(0.8f);
    }
    void Open(const std::function<void()>& reach, const char* button) {
        reach();
        ASSERT_TRUE(Click(button));
        Step(0.6f);
    }
};

// Open reaches the screen; `button` is what the key stands for there ("" when it stands for
// nothing); after the press has played out the player is on `scene` with `dialogs` and `panels`
// open and `coins` in the wallet, and the progress is what it was before the press.
struct Case {
    const char* what;
    std::function<void()> open;
    const char* button;
    const char* scene;
    Strings dialogs;
    Strings panels;
    int coins;
};

TEST_F(BackKeyTest, EveryDialogAndPanelAnswersAsTheButtonTheKeyStandsFor) {
    const std::vector<Case> cases = {
        // Dialogs: each one's close, cancel or decline, with its adverts and its scene change.
        {"pause dialog: continue, after an interstitial",
         [this] { Open([this] { Classic(); }, "pauseButton"); }, "backButton", "MainGame", {}, {}, 100},
        {"settings: closed", [this] { Open([this] { Home(); }, "settingBtn"); }, "backButton", "Main", {},
         {}, 30},
        {"shop on the home screen: closed", [this] { Open([this] { Home({{"Money", 30}}); }, "coinBtn"); },
         "closeButton", "Main", {}, {}, 30},
        {"shop on the classic screen: closed", [this] { Open([this] { Classic(); }, "coinBtn"); },
         "closeButton", "MainGame", {}, {}, 100},
        {"lose dialog: home, after an interstitial", [this] {
             ClassicEnded(120);
             Decline();
             ASSERT_EQ(Dialogs(), Strings{"LoseDialog"});
         }, "closeButton",
         "Main", {}, {}, 100},
        {"continue offer: declined, so the game ends in the lose dialog", [this] { ClassicEnded(120); },
         "backButton", "MainGame", {"LoseDialog"}, {}, 100},
        {"challenge unlocked: its one button goes home",
         [this] {
             ClassicEnded(1200, {{"LockChallenge", 1}});
             Decline();
             ASSERT_EQ(Dialogs(), Strings{"ChallengeUnlockDialog"});
         },
         "closeButton", "Main", {}, {}, 100},
        {"win dialog: home, after an interstitial; the win was paid once", [this] { LevelWon(0); },
         "closeButton", "Main", {}, {}, 110},
        {"the day's third win: its one way out goes home", [this] { LevelWon(2); }, "closeButton", "Main",
         {}, {}, 110},
        {"tutorial done: home, and nothing paid", [this] { TutorialDone(); }, "closeButton", "Main", {},
         {}, 100},
        {"shop on the challenge screen: closed",
         [this] {
             Open([this] { OpenLevel(SMALL_GRID, SMALL_PIECES, ChallengeFixture::Progress(5, 6, 100)); }, "coinBtn");
         },
         "closeButton", "Game", {}, {}, 100},
        {"loading dialog: keeps the key",
         [this] {
             Home();
             ASSERT_NE(LoadingDialog::StartLoading(), nullptr);
             Step(0.6f);
         },
         "", "Main", {"LoadingDialog"}, {}, 30},
        // Panels: each one's cancel.
        {"tip panel of the classic screen: cancelled, nothing replaced or paid",
         [this] { Open([this] { Classic(); }, "refreshBtn"); }, "closeBtn", "MainGame", {}, {}, 100},
        {"tip panel of the challenge screen: cancelled, no hint bought",
         [this] {
             Open([this] { OpenLevel(SMALL_GRID, SMALL_PIECES, ChallengeFixture::Progress(5, 6, 100)); }, "hintBtn");
         },
         "closeBtn", "Game", {}, {}, 100},
        {"locked challenge panel: dismissed",
         [this] { Open([this] { Home({{"LockChallenge", 1}}); }, "challengeButton"); }, "btn", "Main", {},
         {}, 30},
        {"day's end panel: dismissed",
         [this] {
             Open([this] { Home({{"LockChallenge", 0}, {"IsFirstPlayChallenge", 1}, {"ChallengeCount", 5}}); },
                    "challengeButton");
         },
         "btn", "Main", {}, {}, 30},
        // Nothing open: the screen's own way back.
        {"classic screen: paused", [this] { Classic(); }, "pauseButton", "MainGame", {"PauseDialog"}, {},
         100},
        {"challenge screen: back home",
         [this] { OpenLevel(SMALL_GRID, SMALL_PIECES, ChallengeFixture::Progress(5, 6, 100)); },
         "backBtn", "Main", {}, {}, 100},
        {"home screen: nothing", [this] { Home(); }, "", "Main", {}, {}, 30},
        // A full-screen advert on top: its own close, whatever lies under it.
        {"interstitial over the pause dialog: the advert closes, then the dialog",
         [this] {
             Open([this] { Classic(); }, "pauseButton");
             ASSERT_TRUE(Click("continueButton"));
             ASSERT_EQ(State()["ads"]["showing"], "interstitial");
         },
         "closeAdButton", "MainGame", {}, {}, 100},
        {"continue offer's video: skipped, so no continue, and the offer stays",
         [this] {
             ClassicEnded(120);
             Cmd({{"cmd", "ads"}, {"rewarded", "ready"}});
             ASSERT_TRUE(Click("watchButton"));
             ASSERT_EQ(State()["ads"]["showing"], "rewarded");
         },
         "closeAdButton", "MainGame", {"GameOverAdDialog"}, {}, 100},
        {"shop's video: skipped, so no coins",
         [this] {
             Open(
                 [this] {
                     Home({{"Money", 30}});
                     Cmd({{"cmd", "ads"}, {"rewarded", "ready"}});
                 },
                 "coinBtn");
             ASSERT_TRUE(Click("videoButton"));
             ASSERT_EQ(State()["ads"]["showing"], "rewarded");
         },
         "closeAdButton", "Main", {"ShopDialog"}, {}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json seen[2][2];  // [by key, by button][at once, settled]
        Json before;
        for (int byKey = 0; byKey < 2; ++byKey) {
            c.open();
            if (HasFatalFailure()) return;
            before = Kept();
            State();  // the sounds of the way here are not the press's
            if (byKey)
                Key();
            else if (*c.button)
                ASSERT_TRUE(Click(c.button));
            else
                Frames(1);
            seen[byKey][0] = Observe();
            Settle();
            seen[byKey][1] = Observe();
        }
        EXPECT_EQ(seen[1][0], seen[0][0]) << "at once: the key against " << c.button;
        EXPECT_EQ(seen[1][1], seen[0][1]) << "settled: the key against " << c.button;
        const Json& after = seen[1][1];
        EXPECT_EQ(after["scene"], c.scene);
        EXPECT_EQ(after["dialogs"].get<Strings>(), c.dialogs);
        EXPECT_EQ(after["panels"].get<Strings>(), c.panels);
        EXPECT_EQ(after["progress"], before) << "the key paid or took something";
        EXPECT_EQ(after["progress"]["Money"], c.coins);
    }
}

TEST_F(BackKeyTest, AnAdvertOnScreenTakesTheKeyBeforeTheDialogUnderIt) {
    Open([this] { Classic(); }, "pauseButton");
    ASSERT_TRUE(Click("continueButton"));
    ASSERT_EQ(State()["ads"]["showing"], "interstitial");
    Key();
    EXPECT_TRUE(State()["ads"]["showing"].is_null());
    EXPECT_EQ(Dialogs(), Strings{"PauseDialog"}) << "the dialog closes only after the advert, as its button says";
    Step(0.6f);
    EXPECT_EQ(Dialogs(), Strings{});
}

TEST_F(BackKeyTest, AContinueVideoClosedByTheKeyGrantsNothingAndTheOfferCanStillBeDeclined) {
    ClassicEnded(120);
    const Json ended = State()["classic"];
    Cmd({{"cmd", "ads"}, {"rewarded", "ready"}});
    ASSERT_TRUE(Click("watchButton"));
    Key();
    Step(1.0f);
    EXPECT_EQ(Dialogs(), Strings{"GameOverAdDialog"});
    EXPECT_EQ(State()["classic"]["curState"], ended["curState"]) << "the game was not continued";
    EXPECT_EQ(State()["classic"]["widgets"], ended["widgets"]) << "no new pieces were dealt";
    Key();
    Settle();
    EXPECT_EQ(Dialogs(), Strings{"LoseDialog"});
}

// A second key while the pause dialog slides out is spent on it: it does not reach the screen
// under it, which would pause the game again.
TEST_F(BackKeyTest, KeysInARowCloseThePauseDialogOnceAndDoNotPauseAgain) {
    Classic();
    Cmd({{"cmd", "ads"}, {"interstitial", "none"}});
    ASSERT_TRUE(Click("pauseButton"));
    Step(0.6f);
    Key();
    Key();
    Key();
    Step(1.0f);
    EXPECT_EQ(Dialogs(), Strings{});
    EXPECT_EQ(State()["scene"], "MainGame");
}

}  // namespace
