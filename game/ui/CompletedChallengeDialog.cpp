/*
 * Fills a win dialog in two stages. Activation wires the buttons, writes the award and schedules
 * the coins; Show, which runs after the context is stored, then writes the message from the saved
 * challenge count. The coins come from a chain of scheduled calls, each making one coin and
 * booking the next.
 */
#include "ui/CompletedChallengeDialog.h"

#include <string>

#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "storage/SettingsKeys.h"
#include "ui/DialogUtil.h"
#include "ui/LoadSceneUtil.h"
#include "ui/MainController.h"

namespace {
constexpr int SHOWER_COINS = 5;
constexpr float COIN_INTERVAL = 0.1f;
}  // namespace

CompletedChallengeDialog* CompletedChallengeDialog::ShowDialog(int money) {
    return dynamic_cast<CompletedChallengeDialog*>(
        DialogUtil::ShowDialogWithContext(TEMPLATE, WinDialogContext(money)));
}

std::string CompletedChallengeDialog::Message(int count) {
    const int left = MainController::MAX_CHALLENGES_PER_DAY - count;
    // A count past the maximum gives a negative remainder and still reads as all solved; a
    // remainder of exactly 1 picks the singular wording below.
    if (left <= 0) return "You solved all of today's\npuzzles. Come back tomorrow!";
    return "Today's puzzles are solved!\n" + std::to_string(left) + (left == 1 ? " bonus puzzle is" : " bonus puzzles are") +
           " still open\non the home screen.";
}

void CompletedChallengeDialog::Show() {
    Dialog<WinDialogContext>::Show();
    const int count = engine::Engine::Get().settings().GetInt(SettingsKeys::CHALLENGE_COUNT, 0);
    if (messageText) messageText->text = Message(count);
}

void CompletedChallengeDialog::Awake() { coinPre = "Dialog/CoinPre"; }

void CompletedChallengeDialog::OnEnable() {
    wiring.Wire(homeButton, [this] { Back(); });
    wiring.Wire(closeButton, [this] { Back(); });
    engine::Engine::Get().scheduler().RunAfter(this, COIN_INTERVAL, [this] { CoinShower(SHOWER_COINS); });
    // The award shown is the level's fixed one: the context is not attached yet at this point.
    if (coinCountText) coinCountText->text = "+" + std::to_string(GameDefine::WIN_AWARD);
}

void CompletedChallengeDialog::OnDisable() { wiring.UnwireAll(); }

void CompletedChallengeDialog::CoinShower(int coinsLeft) {
    engine::Engine::Get().resources().Instantiate(coinPre, node);
    // Started with 5, the chain runs through 5, 4, 3, 2 and 1 and then books nothing more: five
    // coins, 0.1 s apart.
    if (coinsLeft > 1)
        engine::Engine::Get().scheduler().RunAfter(this, COIN_INTERVAL, [this, coinsLeft] { CoinShower(coinsLeft - 1); });
}

void CompletedChallengeDialog::Back() { LoadSceneUtil::LoadScene("Main"); }
