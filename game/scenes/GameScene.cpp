#include <string>

#include "Level/ChallengeSceneUICtrl.h"
#include "Level/LevelController.h"
#include "Level/ResetBtnController.h"
#include "Level/WidgetArrange.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "scenes/ChallengeTemplates.h"
#include "scenes/DialogKit.h"
#include "scenes/Scenes.h"

// The challenge screen, top to bottom: the bar with back, level and coins; reset and hint; the
// board; the tray of pieces. The board is centred in the room between the buttons and the tray,
// which holds the largest board the level check allows (8 by 8 cells of 118).
namespace game::scenes {

namespace {

using engine::Vec2;

constexpr float BAR_Y = 860.0f;
constexpr float TOOLS_Y = 730.0f;
constexpr Vec2 BOARD_POSITION{0, 175};
// The tray's rows sit from 180 under its centre (the lower row's base and shadow) to 420 over it
// (the tallest piece in the upper row): this centre splits the room left between the lowest board
// cells (y -250) and the canvas edge. The rect only gives the columns their spacing: at this width
// a five-long piece with its shadow in an outer column still ends on the canvas.
constexpr Vec2 TRAY_POSITION{0, -712};
constexpr Vec2 TRAY_SIZE{980, 440};
constexpr Vec2 ROUND_BUTTON{130, 130};

engine::Button* AddIconButton(engine::Node* parent, const char* name, Vec2 pos, const char* icon,
                              engine::Color fallback) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Button* button =
        kit::AddButton(parent, name, pos, ROUND_BUTTON, sprites.Get("button_round"), fallback, "");
    kit::AddImage(button->node, "Icon", {0, 0}, {76, 76}, sprites.Get(icon), kit::TEXT_CREAM);
    return button;
}

// The coin counter: the coin icon "Coin" that paid-out coins fly to, the count, and a plus.
engine::Button* AddCoinCounter(engine::Node* canvas, Level::ChallengeSceneUICtrl& ui) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Button* coinBtn = kit::AddButton(canvas, "coinBtn", {340, BAR_Y}, {300, 104},
                                             sprites.Get("label_panel"), kit::BANNER_WOOD, "");
    kit::AddImage(coinBtn->node, "Coin", {-112, 0}, {92, 92}, sprites.Get("coin"), kit::COIN_GOLD);
    ui.coinText = kit::AddText(coinBtn->node, "coinText", {10, 2}, {150, 90}, "0", 54.0f, kit::TEXT_CREAM);
    kit::AddImage(coinBtn->node, "Plus", {116, 0}, {56, 56}, sprites.Get("icon_plus"), kit::BUTTON_GREEN);
    return coinBtn;
}

void BuildGameScene() {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Node* canvas = MakeCanvas();
    auto* ui = canvas->AddComponent<Level::ChallengeSceneUICtrl>();
    engine::Image* background = kit::AddImage(canvas, "Background", {0, 0}, {1080, 1920},
                                              sprites.Get("background"), engine::Color::Hex(0x6B4427));
    background->node->sizeDelta = {1280, 2200};  // past the canvas, for letterboxed screens

    engine::Node* board = kit::AddNode(canvas, "Board", BOARD_POSITION, {944, 944});
    engine::Node* tray = kit::AddNode(canvas, "Tray", TRAY_POSITION, TRAY_SIZE);
    kit::AddNode(canvas, "WidgetShadows", {0, 0}, {1080, 1920});

    ui->backBtn = AddIconButton(canvas, "backBtn", {-455, BAR_Y}, "icon_back", kit::BUTTON_ORANGE);
    ui->coinBtn = AddCoinCounter(canvas, *ui);
    engine::Text* title =
        kit::AddText(canvas, "levelText", {-80, BAR_Y}, {420, 110}, "", 64.0f, kit::TEXT_CREAM);
    engine::Button* reset =
        AddIconButton(canvas, "resetBtn", {-400, TOOLS_Y}, "icon_reset", kit::BUTTON_BLUE);
    reset->node->AddComponent<Level::ResetBtnController>();
    ui->hintBtn = AddIconButton(canvas, "hintBtn", {400, TOOLS_Y}, "icon_hint", kit::BUTTON_GREEN);

    tray->AddComponent<Level::WidgetArrange>()->parentRect = tray;
    engine::Node* controllerNode = kit::AddNode(canvas, "LevelController", {0, 0}, {0, 0});
    auto* controller = controllerNode->AddComponent<Level::LevelController>();
    controller->levelText = title;
    controller->woodParentTransform = board;
    controller->widgetParentTransform = tray;
    controller->woodTemplate = CHALLENGE_WOOD;
    controller->woodBlockTemplate = CHALLENGE_WOOD_BLOCK;
    controller->woodOutTemplate = CHALLENGE_WOOD_OUT;
}

}  // namespace

void RegisterGameScene(engine::Engine& engine) {
    RegisterChallengeTemplates(engine.resources());
    engine.RegisterScene("Game", BuildGameScene);
}

}  // namespace game::scenes
