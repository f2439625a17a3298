// The confirmation asked before a paid hint, on the real challenge screen.
#include <gtest/gtest.h>

#include "challenge/ChallengeFixture.h"
#include "storage/UserData.h"
#include "support/TipPanelCases.h"

using HintTip = ChallengeFixture;

// A paid hint asks first unless the player chose not to be asked; each answer does what it says,
// and a wallet short of coins opens the shop without asking.
TEST_F(HintTip, APaidHintAsksFirstAndThePanelsAnswersAct) {
    for (const TipPanelCase& c : TIP_PANEL_CASES) {
        SCOPED_TRACE(c.name);
        nlohmann::json settings = Progress(5, 6, c.coins);
        settings["ChallengeGameRefreshDontTip"] = c.dontTip;
        OpenLevel(SMALL_GRID, SMALL_PIECES, settings);
        ASSERT_TRUE(Click("hintBtn"));
        Step(0.3f);
        EXPECT_EQ(State()["panels"], c.answer ? nlohmann::json({"ChallengeTipPanel"}) : nlohmann::json::array());
        if (c.answer) {
            EXPECT_EQ(UserData::Money(), c.coins);
            EXPECT_TRUE(Challenge()["hinted"].empty());
            EXPECT_FALSE(Click("hintBtn"));  // the panel covers the screen
            ASSERT_TRUE(Click(c.answer));
            Step(0.6f);
            EXPECT_TRUE(State()["panels"].empty());
        }
        Step(0.3f);
        EXPECT_EQ(UserData::Money(), c.left);
        EXPECT_EQ(Challenge()["hinted"], c.acted ? nlohmann::json::array({0}) : nlohmann::json::array());
        EXPECT_EQ(State()["dialogs"] == nlohmann::json({"ShopDialog"}), c.coins < 60);
        EXPECT_EQ(Setting("ChallengeGameRefreshDontTip"), c.dontTipAfter);
    }
}
