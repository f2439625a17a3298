#include <memory>
#include <string>

#include "audio/ClickSound.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/MainGameUIController.h"
#include "pieces/SpritesVars.h"
#include "platform/UIAnchor.h"
#include "scenes/Scenes.h"
#include "scenes/WoodyWidgetTemplates.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

// The classic screen, portrait: the top bar (pause on the left, the score with the best score and
// its trophy in the middle, the coins on the right), the board in the centre, and a bottom panel
// with the tray of three slots and the refresh button, held clear of the banner advert.
namespace game::scenes {

namespace {

constexpr Color TABLE_WOOD = Color::Hex(0x8A5A36);
constexpr Color BOARD_FRAME = Color::Hex(0x5B3A22);
constexpr Color PILL_DARK = Color::Hex(0x4A2E1A, 0.85f);
constexpr Color BUTTON_WOOD = Color::Hex(0xC98B4E);
constexpr Color TRAY_GROOVE = Color::Hex(0x5B3A22, 0.35f);
constexpr Color TEXT_CREAM = Color::Hex(0xFFF4DC);
constexpr Color OUTLINE_DARK = Color::Hex(0x4A2508);
constexpr Color COIN_GOLD = Color::Hex(0xF2C230);
constexpr Color TROPHY_GOLD = Color::Hex(0xF5B731);

constexpr float TOP_BAR_Y = 835.0f;
constexpr float SCORE_Y = 728.0f;
constexpr Vec2 BOARD_CENTRE{0.0f, 175.0f};
constexpr float BOARD_FRAME_SIDE = 980.0f;
// The bottom panel stands on its lower edge, UIAnchor::REST_Y above the screen's bottom: a
// banner (150 units) fits below it with room to spare.
constexpr float BOTTOM_PANEL_HEIGHT = 460.0f;
// Inside the panel, from its centre: the refresh button on the panel's floor, the tray above it.
// The slots keep their old distance below the board (a piece lifted by a mere tap must not reach
// the board), and a piece rests 180 units below its slot's centre, clear of the button.
constexpr float TRAY_Y = 50.0f;
constexpr float TRAY_SPACING = 340.0f;
constexpr float GROOVE_Y = 20.0f;
constexpr Vec2 GROOVE_SIZE{1040.0f, 310.0f};
constexpr Vec2 REFRESH_SIZE{300.0f, 90.0f};
constexpr float REFRESH_Y = -BOTTOM_PANEL_HEIGHT * 0.5f + REFRESH_SIZE.y * 0.5f;

Node* AddNode(Node* parent, const std::string& name, Vec2 position, Vec2 size) {
    Node* n = parent->AddChild(name);
    n->anchoredPosition = position;
    n->sizeDelta = size;
    return n;
}

Node* AddStretched(Node* parent, const std::string& name) {
    Node* n = parent->AddChild(name);
    n->anchorMin = {0, 0};
    n->anchorMax = {1, 1};
    n->sizeDelta = {0, 0};
    return n;
}

engine::Image* AddImage(Node* n, const std::string& sprite, Color fallback, bool raycast = false) {
    auto* image = n->AddComponent<engine::Image>();
    image->sprite = SpritesVars::Instance()->Get(sprite);
    image->color = image->sprite ? Color::White() : fallback;
    image->raycastTarget = raycast;
    return image;
}

engine::Text* AddText(Node* parent, const std::string& name, Vec2 position, Vec2 size, float fontSize,
                      const std::string& text) {
    Node* n = AddNode(parent, name, position, size);
    auto* label = n->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    label->color = TEXT_CREAM;
    label->outlineWidth = fontSize / 16.0f;
    label->outlineColor = OUTLINE_DARK;
    label->shadowOffset = {0, -fontSize / 18.0f};
    return label;
}

engine::Button* AddButton(Node* parent, const std::string& name, Vec2 position, Vec2 size, const std::string& sprite,
                          Color fallback) {
    Node* n = AddNode(parent, name, position, size);
    AddImage(n, sprite, fallback, true);
    auto* button = n->AddComponent<engine::Button>();
    n->AddComponent<ClickSound>();
    return button;
}

void BuildTopBar(Node* screen, MainGameUIController& ui) {
    engine::Button* pause = AddButton(screen, "pauseButton", {-440, TOP_BAR_Y}, {130, 130}, "button_round", BUTTON_WOOD);
    AddImage(AddNode(pause->node, "Icon", {0, 0}, {70, 70}), "icon_pause", TEXT_CREAM);
    ui.pauseButton = pause;

    Node* best = AddNode(screen, "BestScore", {0, TOP_BAR_Y}, {320, 90});
    AddImage(best, "pill_dark", PILL_DARK);
    Node* trophy = AddNode(best, "trophyImage", {-110, 4}, {84, 84});
    AddImage(trophy, "icon_trophy", TROPHY_GOLD);
    ui.trophyImage = trophy;
    ui.highterScoreText = AddText(best, "highterScoreText", {35, 0}, {220, 80}, 56, "0");

    ui.currentScoreText = AddText(screen, "currentScoreText", {0, SCORE_Y}, {700, 140}, 120, "0");

    engine::Button* coins = AddButton(screen, "coinBtn", {385, TOP_BAR_Y}, {260, 96}, "pill_dark", PILL_DARK);
    AddImage(AddNode(coins->node, "Coin", {-95, 0}, {80, 80}), "icon_coin", COIN_GOLD);
    ui.coinText = AddText(coins->node, "coinText", {10, 0}, {130, 80}, 52, "0");
    AddImage(AddNode(coins->node, "Plus", {100, 0}, {56, 56}), "icon_plus", Color::Hex(0x6DAA3C));
    ui.coinBtn = coins;
}

void BuildBoard(Node* screen, MainGameUIController& ui, MainGameController& game) {
    Node* frame = AddNode(screen, "midImage", BOARD_CENTRE, {BOARD_FRAME_SIDE, BOARD_FRAME_SIDE});
    ui.midImage = AddImage(frame, SpritesVars::Instance()->tenMidSprite, BOARD_FRAME);
    // The board is a direct child of the full-screen layer, so its parent's space is the canvas's.
    Node* board = AddNode(screen, "Board", BOARD_CENTRE, {940, 940});
    game.woodParentRect = board;
}

void BuildTray(Node* screen, MainGameUIController& ui) {
    Node* panel = AddNode(screen, "BottomPanel", {0, UIAnchor::REST_Y}, {0, BOTTOM_PANEL_HEIGHT});
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0};
    panel->pivot = {0.5f, 0};
    // Placed at its resting height now, so what reads the tray's place before the first frame
    // (the tutorial hand) sees where it will stay.
    auto* anchor = screen->AddComponent<UIAnchor>();
    anchor->bot = panel;
    anchor->mid = screen->Find("midImage");

    AddImage(AddNode(panel, "TrayGroove", {0, GROOVE_Y}, GROOVE_SIZE), "tray_groove", TRAY_GROOVE);
    for (int slot = 0; slot < 3; ++slot) {
        ui.widgetsPosition[size_t(slot)] =
            AddNode(panel, "WidgetPosition" + std::to_string(slot), {TRAY_SPACING * float(slot - 1), TRAY_Y}, {300, 300});
    }
    engine::Button* refresh = AddButton(panel, "refreshBtn", {0, REFRESH_Y}, REFRESH_SIZE, "button_pill", BUTTON_WOOD);
    AddImage(AddNode(refresh->node, "Icon", {-90, 0}, {72, 72}), "icon_refresh", TEXT_CREAM);
    AddImage(AddNode(refresh->node, "PriceCoin", {10, 0}, {56, 56}), "icon_coin", COIN_GOLD);
    AddText(refresh->node, "Price", {78, 0}, {110, 80}, 52, "60");
    ui.refreshBtn = refresh;
}

void BuildMainGame() {
    engine::Engine& e = engine::Engine::Get();
    Node* canvas = MakeCanvas();
    AddImage(AddStretched(canvas, "Background"), "bg_table", TABLE_WOOD);

    // Built off the tree and placed at once, so both controllers wake with their references set.
    auto stage = std::make_unique<Node>("Stage");
    stage->anchorMin = {0, 0};
    stage->anchorMax = {1, 1};
    stage->sizeDelta = {0, 0};
    Node* screen = AddStretched(stage.get(), "MainGameUI");
    auto* ui = screen->AddComponent<MainGameUIController>();
    BuildTopBar(screen, *ui);
    auto* game = screen->AddComponent<MainGameController>();
    game->mainGameUIController = ui;
    BuildBoard(screen, *ui, *game);
    BuildTray(screen, *ui);

    AddStretched(canvas, "WidgetShadows");
    AddStretched(canvas, "DrapBlockPool");
    e.AdoptNode(std::move(stage), canvas);
    // Shadows and falling blocks draw above the screen; a held piece goes last of all.
    canvas->Find("WidgetShadows")->SetAsLastSibling();
    canvas->Find("DrapBlockPool")->SetAsLastSibling();
}

}  // namespace

void RegisterMainGameScene(engine::Engine& engine) {
    RegisterWoodyWidgetTemplates(engine.resources());
    engine.RegisterScene("MainGame", BuildMainGame);
}

}  // namespace game::scenes
