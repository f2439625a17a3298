#include "scenes/ChallengeTemplates.h"

#include "Level/ChallengeGuideCtrl.h"
#include "Level/ChallengeGuideHand.h"
#include "Level/LevelController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "classic/GameDefine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "scenes/DialogKit.h"
#include "scenes/WoodyWidgetTemplates.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::Vec2;

constexpr float CELL = float(GameDefine::CHALLENGE_BOX_WIDTH);
// The outline strip is a little wider than the gap to its centre line, so it tucks under the
// cell's edge and no background shows between wood and frame.
constexpr float OUTLINE_THICKNESS = 14.0f;
constexpr float CELL_SEAM = 3.0f;
const Color CELL_LIGHT = Color::Hex(0xB07A4A);
const Color FILLED_WOOD = Color::Hex(0x5E3B22);
const Color FRAME_WOOD = Color::Hex(0x3E230F);
const Color SEAM = Color::Hex(0x2B1608, 0.25f);

engine::Image* AddCellImage(engine::Node& root, const char* sprite, Color fallback) {
    root.sizeDelta = {CELL, CELL};
    auto* image = root.AddComponent<engine::Image>();
    kit::SetSprite(image, SpritesVars::Instance()->Get(sprite), fallback);
    image->raycastTarget = false;
    return image;
}

// The four thin seams at a cell's edges make the inlaid squares read as separate cells.
void AddFrames(engine::Node& root) {
    struct Frame {
        const char* name;
        Vec2 pos, size;
    };
    const float edge = (CELL - CELL_SEAM) * 0.5f;
    for (const Frame& f :
         {Frame{"LeftFrame", {-edge, 0}, {CELL_SEAM, CELL}},
          Frame{"RightFrame", {edge, 0}, {CELL_SEAM, CELL}}, Frame{"TopFrame", {0, edge}, {CELL, CELL_SEAM}},
          Frame{"BottomFrame", {0, -edge}, {CELL, CELL_SEAM}}}) {
        kit::AddImage(&root, f.name, f.pos, f.size, nullptr, SEAM);
    }
}

void BuildWood(engine::Node& root) {
    AddCellImage(root, "challenge_cell_light", CELL_LIGHT);
    AddFrames(root);
    root.AddComponent<Level::Scene::Wood>();
}

void BuildWoodBlock(engine::Node& root) {
    AddCellImage(root, "challenge_cell_filled", FILLED_WOOD);
    AddFrames(root);
    root.AddComponent<Level::Scene::Wood>();
}

// A place outside the board: listed with the cells, drawn as nothing.
void BuildWoodOut(engine::Node& root) {
    root.sizeDelta = {CELL, CELL};
    root.AddComponent<Level::Scene::Wood>();
}

void BuildOutline(engine::Node& root, Vec2 size) {
    root.sizeDelta = size;
    auto* image = root.AddComponent<engine::Image>();
    kit::SetSprite(image, SpritesVars::Instance()->Get("challenge_frame"), FRAME_WOOD);
    image->raycastTarget = false;
}

// The hand's node is the finger tip: the tap marker (its first child) is centred on it and the
// glove hangs down and to the right, as painted.
void BuildGuideHand(engine::Node& root) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    root.sizeDelta = {120, 120};
    engine::Image* marker =
        kit::AddImage(&root, "Point", {0, 0}, {110, 110}, sprites.Get("guide_press"), Color{1, 1, 1, 0.8f});
    marker->node->localScale = {0, 0, 0};
    engine::Image* glove = kit::AddImage(&root, "Hand", {55, -80}, {150, 190},
                                         sprites.Get(sprites.guideHandNormal), Color::White());
    auto* hand = root.AddComponent<Level::ChallengeGuideHand>();
    hand->handIamge = glove;
}

void BuildLevelError(engine::Node& root) {
    engine::Node* frame = kit::BuildPanelFrame(root, "Oops", {820, 620});
    kit::AddInset(frame, {0, 40}, {700, 220});
    kit::AddText(frame, "Message", {0, 40}, {660, 200}, Level::LevelController::LEVEL_ERROR_TEXT, 50.0f,
                 kit::TEXT_BROWN, false);
    kit::AddButton(frame, "homeButton", {0, -200}, {380, 130}, SpritesVars::Instance()->Get("button_green"),
                   kit::BUTTON_GREEN, "Home");
}

}  // namespace

void RegisterChallengeTemplates(engine::Resources& resources) {
    resources.RegisterTemplate("WoodyWidgets/Widget", [](engine::Node& root) {
        BuildPieceTemplate(root, *root.AddComponent<Level::Scene::Widget>());
    });
    resources.RegisterTemplate(CHALLENGE_WOOD, BuildWood);
    resources.RegisterTemplate(CHALLENGE_WOOD_BLOCK, BuildWoodBlock);
    resources.RegisterTemplate(CHALLENGE_WOOD_OUT, BuildWoodOut);
    resources.RegisterTemplate("WoodOutline/Horizontal", [](engine::Node& root) {
        BuildOutline(root, {CELL, OUTLINE_THICKNESS});
    });
    resources.RegisterTemplate("WoodOutline/Vertical", [](engine::Node& root) {
        BuildOutline(root, {OUTLINE_THICKNESS, CELL});
    });
    resources.RegisterTemplate("WoodOutline/Mid", [](engine::Node& root) {
        BuildOutline(root, {OUTLINE_THICKNESS, OUTLINE_THICKNESS});
    });
    resources.RegisterTemplate(Level::ChallengeGuideCtrl::HAND_TEMPLATE, BuildGuideHand);
    resources.RegisterTemplate(Level::LevelController::LEVEL_ERROR_TEMPLATE, BuildLevelError);
}

}  // namespace game::scenes
