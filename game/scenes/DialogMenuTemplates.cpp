/*
 * Builds the node trees of four menu dialogs and registers them by template name. Each builder
 * adds the dialog component to the root first, lets BuildDialogFrame make the backdrop and panel,
 * then places the controls and stores those the dialog works with in its fields. What a control
 * does is mostly left to the dialog class; the rate button is the one wired up here. Sprites are
 * looked up inside the builders, not at registration.
 */
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "scenes/DialogKit.h"
#include "scenes/DialogTemplates.h"
#include "timing/RotateAnimation.h"
#include "ui/LoadingDialog.h"
#include "ui/PauseDialog.h"
#include "ui/SettingDialog.h"
#include "ui/ShopDialog.h"

// Layout of the pause, settings, shop and loading dialogs. Positions are in the panel's units,
// origin at its centre.
namespace game::scenes {

namespace {

using engine::Vec2;
namespace k = kit;

constexpr Vec2 MAIN_BUTTON{600, 160};
constexpr Vec2 SECOND_BUTTON{600, 140};
constexpr Vec2 SWITCH_BUTTON{180, 180};

// A round switch button showing its state's icon; returns the icon image.
engine::Image* AddSwitch(engine::Node* frame, const std::string& name, Vec2 pos, engine::Button*& button,
                         const std::string& caption) {
    // Hands back two things: the button through the reference parameter and the icon as the return
    // value. The icon starts without a sprite, as a plain cream square, until one is set for the
    // on or off state.
    const SpritesVars& sprites = *SpritesVars::Instance();
    button = k::AddButton(frame, name, pos, SWITCH_BUTTON, sprites.Get("button_round"), k::BUTTON_BLUE, "");
    // The caption hangs on the panel, not on the button. Its centre is 130 below the button's;
    // with half heights of 90 and 35 that leaves a gap of 5 between them.
    k::AddText(frame, name + "Caption", {pos.x, pos.y - 130}, {260, 70}, caption, 42.0f, k::TEXT_CREAM);
    return k::AddImage(button->node, "Icon", {0, 0}, {110, 110}, nullptr, k::TEXT_CREAM);
}

void BuildPauseDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<PauseDialog>();
    // The main column is laid out by hand in the 1180-tall panel: Continue spans 100 to -60,
    // Restart -90 to -230, Home -255 to -395 and Rate us -425 to -515, above the lower edge at
    // -590. A taller button or an extra one means moving those below it.
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Paused", {880, 1180});
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Button* music = nullptr;
    engine::Button* sound = nullptr;
    dialog->musicImage = AddSwitch(frame, "musicButton", {-130, 300}, music, "Music");
    dialog->soundImage = AddSwitch(frame, "soundButton", {130, 300}, sound, "Sound");
    dialog->musicButton = music;
    dialog->soundButton = sound;
    dialog->continueButton = k::AddButton(frame, "continueButton", {0, 20}, MAIN_BUTTON, sprites.Get("button_green"),
                                          k::BUTTON_GREEN, "Continue");
    dialog->retryButton =
        k::AddButton(frame, "retryButton", {0, -160}, SECOND_BUTTON, sprites.Get("button_orange"), k::BUTTON_ORANGE, "Restart");
    dialog->homeButton =
        k::AddButton(frame, "homeButton", {0, -325}, SECOND_BUTTON, sprites.Get("button_orange"), k::BUTTON_ORANGE, "Home");
    // The callback keeps a plain pointer to the dialog. The button sits in the tree under the node
    // that holds the dialog, so the two belong to the same instance.
    k::AddRateButton(frame, -470.0f, [dialog] { dialog->OnClickRate(); });
    dialog->backButton = k::AddCloseButton(frame, "backButton");
}

void BuildSettingDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<SettingDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Settings", {820, 760});
    engine::Button* music = nullptr;
    engine::Button* sound = nullptr;
    // Passing the locals by reference lets AddSwitch fill them; they are copied to the dialog's
    // fields just below, once both switches exist.
    dialog->musicImage = AddSwitch(frame, "musicButton", {-150, 60}, music, "Music");
    dialog->soundImage = AddSwitch(frame, "soundButton", {150, 60}, sound, "Sound");
    dialog->musicButton = music;
    dialog->soundButton = sound;
    dialog->backButton = k::AddCloseButton(frame, "backButton");
    k::AddText(frame, "Hint", {0, -250}, {700, 70}, "Tap to switch on or off", 38.0f, k::TEXT_CREAM);
}

void BuildShopDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<ShopDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "Shop", {880, 860});
    const SpritesVars& sprites = *SpritesVars::Instance();
    k::AddInset(frame, {0, 210}, {560, 170});
    k::AddImage(frame, "CoinIcon", {-150, 210}, {120, 120}, sprites.Get("coin"), k::COIN_GOLD);
    // "0" is a placeholder; the label is stored so that the dialog can write the real balance.
    dialog->coinText = k::AddText(frame, "coinText", {60, 210}, {300, 140}, "0", 96.0f, k::COIN_GOLD);

    engine::Image* item = k::AddImage(frame, "adItem", {0, -110}, {740, 360}, sprites.Get("dialog_inset"), k::PANEL_INSET);
    // From here on, positions count from the card's centre, not the panel's: the video button at
    // (150, -40) stands at (150, -150) in the panel.
    engine::Node* row = item->node;
    k::AddText(row, "Caption", {0, 120}, {680, 80}, "Free coins", 54.0f, k::TEXT_BROWN, false);
    k::AddImage(row, "CoinIcon", {-230, 10}, {110, 110}, sprites.Get("coin"), k::COIN_GOLD);
    k::AddText(row, "Amount", {-100, 10}, {160, 110}, "+10", 64.0f, k::COIN_GOLD);
    // The empty label stops AddButton from adding its centred text. The label is added separately
    // at x 40, which leaves the left side of the button for the icon at x -110.
    engine::Button* video =
        k::AddButton(row, "videoButton", {150, -40}, {360, 150}, sprites.Get("button_green"), k::BUTTON_GREEN, "");
    k::AddText(video->node, "Label", {40, 4}, {220, 140}, "Watch", 52.0f, k::TEXT_CREAM);
    dialog->videoButton = video;
    dialog->videoIcon =
        k::AddImage(video->node, "videoIcon", {-110, 4}, {90, 90}, sprites.Get("icon_video"), k::TEXT_CREAM)->node;
    // The spinner takes the video icon's place on the button while no video is ready.
    engine::Image* spinner =
        k::AddImage(video->node, "videoLoading", {-110, 4}, {80, 80}, sprites.Get("icon_loading"), k::TEXT_CREAM);
    spinner->node->AddComponent<RotateAnimation>();
    // Both the video icon and the spinner are created active in the same spot. The dialog gets
    // both nodes so that it can show one and hide the other.
    dialog->videoLoading = spinner->node;
    // Hiding this one node takes the whole offer with it: card, caption, amount and button.
    dialog->adItem = row;
    dialog->closeButton = k::AddCloseButton(frame, "closeButton");
}

// The empty title gives a panel without a banner, and no close button is added, so this layout
// offers the player no control to dismiss it.
void BuildLoading(engine::Node& root, const std::string& caption) {
    auto* dialog = root.AddComponent<LoadingDialog>();
    engine::Node* frame = k::BuildDialogFrame(root, *dialog, "", {560, 360});
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Image* spinner = k::AddImage(frame, "Spinner", {0, 50}, {130, 130}, sprites.Get("icon_loading"), k::TEXT_CREAM);
    spinner->node->AddComponent<RotateAnimation>();
    k::AddText(frame, "Caption", {0, -100}, {500, 90}, caption, 52.0f, k::TEXT_CREAM);
}

}  // namespace

void RegisterMenuDialogTemplates(engine::Resources& resources) {
    const std::string folder = "DialogTemplates/";
    resources.RegisterTemplate(folder + PauseDialog::TEMPLATE, BuildPauseDialog);
    resources.RegisterTemplate(folder + SettingDialog::TEMPLATE, BuildSettingDialog);
    resources.RegisterTemplate(folder + ShopDialog::TEMPLATE, BuildShopDialog);
    // The two loading templates share one builder and differ in the caption; the lambdas supply
    // it, since a template's builder takes just the root.
    resources.RegisterTemplate(folder + LoadingDialog::LOADING_TEMPLATE,
                               [](engine::Node& root) { BuildLoading(root, "Loading..."); });
    resources.RegisterTemplate(folder + LoadingDialog::PANEL_TEMPLATE,
                               [](engine::Node& root) { BuildLoading(root, "One moment..."); });
}

}  // namespace game::scenes
