/*
 * Builds the six dialogs shown when a game ends, each from code and not from a saved layout. A
 * builder receives an empty root, adds its dialog component, asks the kit for a titled frame and
 * hangs texts, images and buttons on that frame. Along the way it stores pointers to the parts the
 * dialog works with in the component's fields, so layout lives here and behaviour in the dialog
 * classes. The registration function at the end ties each builder to a template name.
 * SpritesVars::Instance() is dereferenced in every builder, so it must exist before one runs.
 */
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "scenes/DialogKit.h"
#include "scenes/DialogTemplates.h"
#include "ui/ChallengeUnlockDialog.h"
#include "ui/CompletedChallengeDialog.h"
#include "ui/GameOverAdDialog.h"
#include "ui/LoseDialog.h"
#include "ui/WinDialog.h"
#include "ui/WinGuideDialog.h"

// Layout of the dialogs that end a game. Positions are in the panel's units, origin at its centre.
namespace game::scenes {

namespace {

using engine::Vec2;
namespace k = kit;

constexpr Vec2 MAIN_BUTTON{600, 160};
constexpr Vec2 SECOND_BUTTON{600, 140};
// Given to AddImage and then assigned again, so a star starts in this colour whatever AddImage
// made of it.
constexpr engine::Color UNLIT_STAR = engine::Color{0.42f, 0.27f, 0.16f, 0.7f};

// "+10" beside a coin, for the coin awards.
engine::Text* AddCoinAward(engine::Node* frame, float y) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    // The inset goes in first so that the coin and the number draw over it. It reaches 100 above
    // and below y, which callers must leave free.
    k::AddInset(frame, {0, y}, {560, 200});
    k::AddImage(frame, "CoinIcon", {-110, y}, {130, 130}, sprites.Get("coin"), k::COIN_GOLD);
    // Returned so the caller can keep it in its dialog's coinCountText; "+10" is the starting
    // text.
    return k::AddText(frame, "coinCountText", {70, y}, {260, 160}, "+10", 110.0f, k::COIN_GOLD);
}

// The component is added before the frame because BuildDialogFrame takes the dialog as an
// argument; the other builders keep this order too.
void BuildLoseDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<LoseDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Game Over", {880, 1040});
    const SpritesVars& sprites = *SpritesVars::Instance();
    k::AddInset(frame, {0, 150}, {680, 360});
    k::AddText(frame, "ScoreLabel", {0, 255}, {600, 90}, "Score", 60.0f, k::TEXT_BROWN, false);
    dialog->scoreText = k::AddText(frame, "scoreText", {0, 120}, {640, 200}, "0", 150.0f, k::COIN_GOLD);
    // The main button covers y -250 to -90 and the home button below it -430 to -290, which leaves
    // a gap of 40 between them and 90 above the panel's lower edge at -520.
    dialog->retryButton =
        k::AddButton(frame, "retryButton", {0, -170}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "Play Again");
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -360}, SECOND_BUTTON, sprites.Get("button_orange"), k::BUTTON_ORANGE, "Home");
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

void BuildGameOverAdDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<GameOverAdDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Keep Going?", {880, 1040});
    const SpritesVars& sprites = *SpritesVars::Instance();
    k::AddInset(frame, {0, 150}, {700, 360});
    k::AddImage(frame, "VideoSign", {0, 225}, {150, 150}, sprites.Get("icon_video"), k::BUTTON_BLUE);
    k::AddText(frame, "Message", {0, 70}, {660, 160}, "Watch a short video\nto make room and play on.", 48.0f,
               k::TEXT_BROWN, false);
    // The label is empty because the button gets its own icon and text as children, placed from
    // the button's centre: they run from x -218 to 240, inside its half width of 300.
    engine::Button* watch =
        k::AddButton(frame, "watchButton", {0, -170}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "");
    k::AddImage(watch->node, "Icon", {-170, 4}, {96, 96}, sprites.Get("icon_video"), k::TEXT_CREAM);
    k::AddText(watch->node, "Label", {50, 4}, {380, 150}, "Watch", 60.0f, k::TEXT_CREAM);
    dialog->watchButton = watch;
    // Shares the watch button's place and size, so one can stand in for the other. Neither is
    // hidden here; move or resize both together.
    engine::Node* loading = k::AddNode(frame, "videoLoading", {0, -170}, MAIN_BUTTON);
    k::AddImage(loading, "Spinner", {-200, 0}, {90, 90}, sprites.Get("icon_loading"), k::TEXT_CREAM);
    k::AddText(loading, "Label", {40, 0}, {440, 120}, "Loading video...", 48.0f, k::TEXT_CREAM);
    dialog->videoLoading = loading;
    dialog->backButton =
        k::AddButton(frame, "backButton", {0, -360}, SECOND_BUTTON, sprites.Get("button_red"), k::BUTTON_RED, "No, thanks");
}

void BuildWinDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<WinDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Level Complete!", {880, 1160});
    const SpritesVars& sprites = *SpritesVars::Instance();
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        // The middle star is larger and 30 higher. Side stars end at x 110 from the centre and the
        // middle one at 95, so 15 stays free between them.
        const float side = middle ? 190.0f : 160.0f;
        engine::Image* star = k::AddImage(frame, "Star", {float(i - 1) * 190.0f, middle ? 330.0f : 300.0f},
                                          {side, side}, sprites.Get("icon_star"), UNLIT_STAR);
        // An empty socket until the dialog lights it: the glyph darkened into the wood.
        star->color = UNLIT_STAR;
        // Stored left to right. All three nodes are named "Star", so the index is what tells them
        // apart.
        dialog->stars.emplace_back(star);
    }
    // The award covers y 10 to 210, just under the side stars, which end at 220.
    dialog->coinCountText = AddCoinAward(frame, 110);
    dialog->nextButton =
        k::AddButton(frame, "nextButton", {0, -115}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "Next Level");
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -290}, SECOND_BUTTON, sprites.Get("button_orange"), k::BUTTON_ORANGE, "Home");
    // This button is wired by a callback and not kept in a field. The lambda holds a bare pointer,
    // so it must not run once the dialog is gone.
    k::AddRateButton(frame, -430.0f, [dialog] { dialog->OnClickRate(); });
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

void BuildWinGuideDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<WinGuideDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Well Done!", {880, 1000});
    const SpritesVars& sprites = *SpritesVars::Instance();
    k::AddInset(frame, {0, 140}, {700, 340});
    // Fixed text, so no pointer to it is kept; only the buttons are handed to the dialog.
    k::AddText(frame, "Message", {0, 140}, {660, 300}, "You know how it works.\nReady for the real puzzles?", 50.0f,
               k::TEXT_BROWN, false);
    dialog->nextButton =
        k::AddButton(frame, "nextButton", {0, -160}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "Let's Go");
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -345}, SECOND_BUTTON, sprites.Get("button_orange"), k::BUTTON_ORANGE, "Home");
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

void BuildChallengeUnlockDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<ChallengeUnlockDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Challenge Unlocked!", {900, 1060});
    const SpritesVars& sprites = *SpritesVars::Instance();
    // Covers y -50 to 350 and holds all three text rows, from the label's top at 325 to the
    // message's bottom at -30.
    k::AddInset(frame, {0, 150}, {720, 400});
    k::AddText(frame, "ScoreLabel", {0, 285}, {640, 80}, "You scored", 54.0f, k::TEXT_BROWN, false);
    dialog->scoreText = k::AddText(frame, "scoreText", {0, 175}, {640, 150}, "0", 130.0f, k::COIN_GOLD);
    k::AddText(frame, "Message", {0, 40}, {680, 140}, "Daily challenge puzzles\nare open on the home screen.", 44.0f,
               k::TEXT_BROWN, false);
    // Home is the one action besides closing, so it takes the main size and the green that other
    // dialogs give to playing on.
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -240}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "Home");
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

void BuildCompletedChallengeDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<CompletedChallengeDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "All Done Today!", {900, 1060});
    const SpritesVars& sprites = *SpritesVars::Instance();
    // Starts empty and stays blank until messageText is set. Its box ends at y 155, 15 above the
    // coin award.
    dialog->messageText = k::AddText(frame, "Message", {0, 255}, {760, 200}, "",
                                     44.0f, k::TEXT_BROWN, false);
    dialog->coinCountText = AddCoinAward(frame, 40);
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -250}, MAIN_BUTTON, sprites.Get("button_green"), k::BUTTON_GREEN, "Home");
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

}  // namespace

void RegisterResultDialogTemplates(engine::Resources& resources) {
    // A std::string, so that + joins it to each TEMPLATE. The result is the lookup key: change the
    // folder or a TEMPLATE and whoever asks for the dialog by name must follow.
    const std::string folder = "DialogTemplates/";
    resources.RegisterTemplate(folder + LoseDialog::TEMPLATE, BuildLoseDialog);
    resources.RegisterTemplate(folder + GameOverAdDialog::TEMPLATE, BuildGameOverAdDialog);
    resources.RegisterTemplate(folder + WinDialog::TEMPLATE, BuildWinDialog);
    resources.RegisterTemplate(folder + WinGuideDialog::TEMPLATE, BuildWinGuideDialog);
    resources.RegisterTemplate(folder + ChallengeUnlockDialog::TEMPLATE, BuildChallengeUnlockDialog);
    resources.RegisterTemplate(folder + CompletedChallengeDialog::TEMPLATE, BuildCompletedChallengeDialog);
}

}  // namespace game::scenes
