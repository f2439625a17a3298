/*
 * Builds the tip panels, the two challenge notices and the flying coin, and registers each under a
 * template name. The panels start from BuildPanelFrame, so unlike the menu dialogs they bring no
 * canvas of their own and must be placed under one. The builders store the controls in the fields
 * of TipPanel or ChallengeDialog, which supply the behaviour; no click handler is attached here.
 */
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "scenes/DialogKit.h"
#include "scenes/DialogTemplates.h"
#include "timing/CoinAnim.h"
#include "ui/ChallengeDialog.h"
#include "ui/TipPanel.h"

// Layout of the panels shown under a scene's canvas (tips, the home screen's challenge notices)
// and of the flying coin.
namespace game::scenes {

namespace {

using engine::Vec2;
namespace k = kit;

void BuildTipPanel(engine::Node& root, GameType gameType) {
    auto* panel = root.AddComponent<TipPanel>();
    // The game type is kept on the panel as well as choosing the title, so one class can serve
    // both kinds of tip.
    panel->gameType = gameType;
    engine::Node* frame = k::BuildPanelFrame(root, gameType == GameType::Challenge ? "Hint" : "New Pieces", {840, 820});
    const SpritesVars& sprites = *SpritesVars::Instance();
    panel->frameImage = frame;
    k::AddInset(frame, {0, 150}, {700, 260});
    k::AddImage(frame, "CoinIcon", {-250, 150}, {110, 110}, sprites.Get("coin"), k::COIN_GOLD);
    // Starts empty: the wording is not part of the layout and has to be set on the panel through
    // this field.
    panel->tipText = k::AddText(frame, "tipText", {60, 150}, {520, 240}, "", 46.0f, k::TEXT_BROWN, false);
    panel->okBtn = k::AddButton(frame, "okBtn", {0, -90}, {560, 150}, sprites.Get("button_green"), k::BUTTON_GREEN,
                                "OK, 60 coins", 52.0f);
    panel->dontDisplayBtn = k::AddButton(frame, "dontDisplayBtn", {0, -260}, {560, 120}, sprites.Get("button_orange"),
                                         k::BUTTON_ORANGE, "Don't ask again", 44.0f);
    panel->closeBtn = k::AddCloseButton(frame, "closeBtn");
}

// showsBest: the locked panel shows the best classic score, the goal's yardstick; the day's end has
// nothing to measure, so its message fills the inset alone.
void BuildChallengePanel(engine::Node& root, const std::string& title, const std::string& message,
                         bool showsBest) {
    auto* panel = root.AddComponent<ChallengeDialog>();
    engine::Node* frame = k::BuildPanelFrame(root, title, {840, 860});
    const SpritesVars& sprites = *SpritesVars::Instance();
    // ChallengeDialog keeps the image where TipPanel keeps the node. The lookup finds one because
    // BuildPanel creates the frame through AddImage.
    panel->frame = frame->GetComponent<engine::Image>();
    k::AddInset(frame, {0, 110}, {700, 400});
    // On this branch scoreText is left unset, so code that writes the score must allow for a panel
    // without that label.
    if (!showsBest) {
        k::AddText(frame, "Message", {0, 110}, {660, 300}, message, 50.0f, k::TEXT_BROWN, false);
    } else {
        // The inset covers y 310 down to -90. The message is moved up to 200 and made shorter and
        // smaller, so that the label at 60 and the score at -20 fit beneath it inside the inset.
        k::AddText(frame, "Message", {0, 200}, {660, 180}, message, 46.0f, k::TEXT_BROWN, false);
        k::AddText(frame, "BestLabel", {0, 60}, {600, 70}, "Your best score", 42.0f, k::TEXT_BROWN, false);
        panel->scoreText = k::AddText(frame, "scoreText", {0, -20}, {600, 110}, "0", 90.0f, k::COIN_GOLD);
    }
    panel->btn = k::AddButton(frame, "btn", {0, -280}, {480, 150}, sprites.Get("button_green"), k::BUTTON_GREEN, "OK");
}

void BuildCoin(engine::Node& root) {
    // The root itself carries the image, so AddImage, which creates a child, does not fit. That is
    // why the tap setting has to be cleared by hand below; otherwise a coin in flight could catch
    // taps meant for the controls under it.
    root.sizeDelta = {96, 96};
    auto* image = root.AddComponent<engine::Image>();
    k::SetSprite(image, SpritesVars::Instance()->Get("coin"), k::COIN_GOLD);
    image->raycastTarget = false;
    root.AddComponent<CoinAnim>();
}

}  // namespace

void RegisterPanelTemplates(engine::Resources& resources) {
    // The tip panels take their names from constants in TipPanel, while the three names further
    // down are literals that must match, letter for letter, what the code creating those objects
    // asks for.
    resources.RegisterTemplate(TipPanel::MAIN_GAME_TEMPLATE,
                               [](engine::Node& root) { BuildTipPanel(root, GameType::MainGame); });
    resources.RegisterTemplate(TipPanel::CHALLENGE_TEMPLATE,
                               [](engine::Node& root) { BuildTipPanel(root, GameType::Challenge); });
    resources.RegisterTemplate("Dialog/LockChallengeDialog", [](engine::Node& root) {
        // The 1000 is just wording; changing it here does not change when the challenge opens. The
        // line breaks are placed by hand to suit the 660-wide message box.
        BuildChallengePanel(root, "Challenge Locked",
                            "Score 1000 points in one\nclassic game to open the\ndaily challenge.", true);
    });
    resources.RegisterTemplate("Dialog/CompleteChallengeDialog", [](engine::Node& root) {
        BuildChallengePanel(root, "See You Tomorrow", "You have played all of\ntoday's challenge puzzles.", false);
    });
    resources.RegisterTemplate("Dialog/CoinPre", BuildCoin);
}

}  // namespace game::scenes
