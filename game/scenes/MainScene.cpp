#include <memory>
#include <vector>

#include "Norvale/CrossManager.h"

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "platform/BannerAside.h"
#include "platform/CanvasFollowDevice1.h"
#include "scenes/DialogKit.h"
#include "scenes/DialogTemplates.h"
#include "scenes/Scenes.h"
#include "ui/DontDestroyLoader.h"
#include "ui/GameController.h"
#include "ui/GameMaster.h"
#include "ui/LoadSceneUtil.h"
#include "ui/MainController.h"

// "Main", the home screen: the title, play and challenge buttons, today's challenge progress,
// the coin counter and the settings. It is the first scene, so it also makes the objects that
// live for the whole run.
namespace game::scenes {

namespace {

using engine::Vec2;
namespace k = kit;

// The services that live for the whole run, made by the first home screen (their templates are
// registered with the game).
constexpr const char* AUDIO_TEMPLATE = "AudioController";
constexpr const char* AD_MEDIATION_TEMPLATE = "AdMediation";
constexpr const char* AD_BRIDGE_TEMPLATE = "AndroidAdBridge";

// The promotion tile rests at the bottom, where the banner kept from a classic game is drawn;
// while that shows, the tile stands in the corner beside the day's stars, clear of it.
constexpr engine::Vec2 PROMOTION_AT{0, -820};
constexpr engine::Vec2 PROMOTION_BESIDE_BANNER{430, -690};
constexpr engine::Color HOME_BACKGROUND = engine::Color::Hex(0x7A4A2A);
constexpr engine::Color TITLE_GOLD = engine::Color::Hex(0xFFD27A);
constexpr engine::Color SLIDER_BACK = engine::Color::Hex(0x4A2A14);
constexpr engine::Color SLIDER_FILL = engine::Color::Hex(0xF2B33D);
constexpr engine::Color STAR_UNLIT = engine::Color::Hex(0x7A5A3C);

// The wooden sign with the game's name, and a little stack of blocks under it.
void BuildTitle(engine::Node* canvas) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Image* sign = k::AddImage(canvas, "TitleSign", {0, 520}, {940, 360}, sprites.Get("title_sign"), k::BANNER_WOOD);
    engine::Text* title = k::AddText(sign->node, "Title", {0, 20}, {900, 260}, "Timberfit", 190.0f, TITLE_GOLD);
    title->outlineWidth = 14.0f;
    title->shadowOffset = {0, -14};
    title->shadowColor = {0.18f, 0.08f, 0.02f, 0.6f};
    k::AddText(sign->node, "Subtitle", {0, -130}, {800, 70}, "fit the wood, clear the lines", 44.0f, k::TEXT_CREAM);

    // A small figure of blocks, as if half a puzzle were laid.
    const int shape[3][5] = {{1, 1, 0, 1, 1}, {0, 1, 1, 1, 0}, {1, 1, 1, 0, 1}};
    const float cell = 88.0f;
    engine::Node* blocks = k::AddNode(canvas, "TitleBlocks", {0, 170}, {5 * cell, 3 * cell});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (!shape[row][column]) continue;
            const int colorId = (row * 5 + column) % 9;
            k::AddImage(blocks, "Block", {(float(column) - 2.0f) * cell, (1.0f - float(row)) * cell}, {cell - 4, cell - 4},
                        sprites.Get(SpritesVars::BlockSpriteName(colorId)), k::BUTTON_ORANGE);
        }
    }
}

// The coin counter with its "Coin" icon (where flying coins land) and the settings button.
void BuildTopBar(engine::Node* canvas, MainController& home) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Button* coins =
        k::AddButton(canvas, "coinBtn", {330, 850}, {340, 120}, sprites.Get("coin_bar"), SLIDER_BACK, "");
    k::AddImage(coins->node, "Coin", {-125, 0}, {100, 100}, sprites.Get("coin"), k::COIN_GOLD);
    home.coinText = k::AddText(coins->node, "coinText", {20, 2}, {190, 100}, "0", 60.0f, k::TEXT_CREAM);
    k::AddImage(coins->node, "Plus", {140, 0}, {64, 64}, sprites.Get("icon_plus"), k::BUTTON_GREEN);
    home.coinBtn = coins;

    engine::Button* settings =
        k::AddButton(canvas, "settingBtn", {-420, 850}, {130, 130}, sprites.Get("button_round"), k::BUTTON_BLUE, "");
    k::AddImage(settings->node, "Icon", {0, 0}, {84, 84}, sprites.Get("icon_settings"), k::TEXT_CREAM);
    home.settingBtn = settings;
}

// The day's challenge progress: a bar with a star at each third.
engine::Slider* BuildChallengeSlider(engine::Node* canvas) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Image* back =
        k::AddImage(canvas, "challengeSlider", {0, -590}, {560, 52}, sprites.Get("slider_back"), SLIDER_BACK);
    engine::Node* bar = back->node;
    engine::Node* fillArea = k::AddStretched(bar, "FillArea");
    fillArea->sizeDelta = {-12, -12};
    engine::Node* fill = k::AddStretched(fillArea, "Fill");
    auto* fillImage = fill->AddComponent<engine::Image>();
    k::SetSprite(fillImage, sprites.Get("slider_fill"), SLIDER_FILL);
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = fill;
    slider->SetValue(0.0f);
    std::vector<engine::Image*> stars;
    for (int third = 1; third <= 3; ++third) {
        const float x = -280.0f + 560.0f * float(third) / 3.0f;
        stars.push_back(
            k::AddImage(bar, "Star", {third == 3 ? x - 10.0f : x, 0}, {84, 84}, sprites.Get("icon_star"), STAR_UNLIT));
    }
    // A star lights once the bar reaches it: one for each of the day's levels won.
    slider->onValueChanged = [stars](float value) {
        for (size_t i = 0; i < stars.size(); ++i) {
            const bool lit = value >= float(i + 1) / float(stars.size()) - 0.001f;
            stars[i]->color = lit ? k::COIN_GOLD : STAR_UNLIT;
        }
    };
    k::AddText(canvas, "ChallengeCaption", {0, -660}, {600, 60}, "Today's puzzles", 40.0f, k::TEXT_CREAM);
    return slider;
}

void BuildButtons(engine::Node* canvas, MainController& home) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    home.startButton =
        k::AddButton(canvas, "startButton", {0, -170}, {660, 210}, sprites.Get("button_green"), k::BUTTON_GREEN, "Play", 96.0f);
    engine::Button* challenge = k::AddButton(canvas, "challengeButton", {0, -430}, {660, 180},
                                             sprites.Get("button_orange"), k::BUTTON_ORANGE, "Daily Challenge", 64.0f);
    home.challengeButton = challenge;
    // The lock cannot change while the home screen shows, so the builder decides it once.
    if (engine::Engine::Get().settings().GetInt("LockChallenge", 1) == 1) {
        if (engine::Node* label = challenge->node->Find("Label")) {
            label->anchoredPosition.x += 45.0f;
            label->GetComponent<engine::Text>()->fontSize = 56.0f;
        }
        k::AddImage(challenge->node, "Lock", {-268, 6}, {76, 76}, sprites.Get("icon_lock"), k::TEXT_BROWN);
    }
    home.challengeSlider = BuildChallengeSlider(canvas);
}

void BuildHome() {
    engine::Engine& engine = engine::Engine::Get();
    const SpritesVars& sprites = *SpritesVars::Instance();

    // Built whole before it enters the scene, so every component wakes with its fields set.
    auto loaderRoot = std::make_unique<engine::Node>("DontDestroyLoader");
    loaderRoot->AddComponent<DontDestroyLoader>()->templates = {
        LoadSceneUtil::TEMPLATE, GameController::TEMPLATE, AUDIO_TEMPLATE, AD_MEDIATION_TEMPLATE, AD_BRIDGE_TEMPLATE};
    engine.AdoptNode(std::move(loaderRoot), nullptr);
    engine.AdoptNode(std::make_unique<engine::Node>("GameMaster"), nullptr)->AddComponent<GameMaster>();

    auto canvasRoot = std::make_unique<engine::Node>("Canvas");
    engine::Node* canvas = canvasRoot.get();
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<CanvasFollowDevice1>();  // fits the canvas to the screen's aspect
    engine::Node* backdrop = k::AddStretched(canvas, "Background");
    backdrop->sizeDelta = {1200, 1200};
    auto* backImage = backdrop->AddComponent<engine::Image>();
    k::SetSprite(backImage, sprites.Get("home_background"), HOME_BACKGROUND);
    backImage->raycastTarget = false;

    auto* home = canvas->AddComponent<MainController>();
    BuildTitle(canvas);
    BuildTopBar(canvas, *home);
    BuildButtons(canvas, *home);
    engine::Node* promotion = k::AddNode(canvas, "PromotionSlot", PROMOTION_AT, {200, 200});
    auto* aside = promotion->AddComponent<BannerAside>();
    aside->restPosition = PROMOTION_AT;
    aside->bannerPosition = PROMOTION_BESIDE_BANNER;
    engine.AdoptNode(std::move(canvasRoot), nullptr);
    // A tile for another game of ours, when a sheet is configured; nothing otherwise.
    Norvale::CrossManager::CreateHomeTile(promotion);
}

engine::Node* BuildCurtainRoot(engine::Node& root) {
    root.AddComponent<engine::Canvas>()->sortingOrder = LoadSceneUtil::CURTAIN_SORTING_ORDER;
    engine::Node* curtain = k::AddStretched(&root, LoadSceneUtil::CURTAIN_NAME);
    curtain->sizeDelta = {1200, 1200};
    auto* image = curtain->AddComponent<engine::Image>();
    k::SetSprite(image, SpritesVars::Instance()->Get("curtain"), engine::Color::Hex(0x2E1C10, 0.0f));
    image->raycastTarget = true;  // no taps reach a scene while it changes
    return curtain;
}

}  // namespace

void RegisterPersistentTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(LoadSceneUtil::TEMPLATE, [](engine::Node& root) {
        BuildCurtainRoot(root);
        root.AddComponent<LoadSceneUtil>();
    });
    resources.RegisterTemplate(GameController::TEMPLATE,
                               [](engine::Node& root) { root.AddComponent<GameController>(); });
}

void RegisterDialogTemplates(engine::Resources& resources) {
    RegisterResultDialogTemplates(resources);
    RegisterMenuDialogTemplates(resources);
    RegisterPanelTemplates(resources);
    RegisterPersistentTemplates(resources);
}

void RegisterMainScene(engine::Engine& engine) {
    RegisterDialogTemplates(engine.resources());
    engine.RegisterScene("Main", BuildHome);
}

}  // namespace game::scenes
