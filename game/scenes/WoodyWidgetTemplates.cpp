/*
 * Builds the node trees of blocks, tray tiles, shadows, cells and the tutorial hand, and registers
 * a builder for each template path. A builder receives a root node, sizes it and adds children and
 * images, mostly through two small helpers that set the layout and look sprites up by name. Where
 * a component needs some of those nodes, the builder stores them in its fields, so a renamed or
 * reordered node has to be checked against that component too.
 */
#include "scenes/WoodyWidgetTemplates.h"

#include <cmath>
#include <string>

#include "Level/Scene/Wood.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/GuideHand.h"
#include "pieces/SpritesVars.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidget.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace game::scenes {

namespace {

// Until the art is painted each image shows as a flat rectangle of these colours.
constexpr Color BLOCK_WOOD = Color::Hex(0xD9A35F);
constexpr Color TILE_WOOD = Color::Hex(0xE0B277);
constexpr Color CELL_WOOD = Color::Hex(0x6B4226);
constexpr float BLOCK_SIZE = 94.0f;
// Comes to 423 * 0.6 = 253.8 units. The piece root, its two children and the widget shadow all use
// this one size, so they line up.
constexpr float TRAY_SQUARE = 94.0f * 4.5f * 0.6f;
constexpr Vec2 DROP_SHADOW_OFFSET{5.0f, -7.0f};
constexpr float SPIN_SECONDS = 0.6f;

// With a sprite the image is tinted plain white and the fallback is dropped, its alpha included; a
// see-through fallback such as the block shadow's 0.3 therefore counts only while the sprite is
// missing.
engine::Image* AddImage(Node& node, const std::string& sprite, Color fallback, bool raycast) {
    auto* image = node.AddComponent<engine::Image>();
    image->sprite = SpritesVars::Instance()->Get(sprite);
    image->color = image->sprite ? Color::White() : fallback;
    image->raycastTarget = raycast;
    return image;
}

Node* AddChild(Node& parent, const std::string& name, Vec2 size, Vec2 position = {}) {
    Node* child = parent.AddChild(name);
    child->sizeDelta = size;
    child->anchoredPosition = position;
    return child;
}

// Shadow and face are separate children, so the shadow can be switched on and off without touching
// the face. The shadow is added first and so precedes Bg among the siblings.
void BuildBlock(Node& root) {
    root.sizeDelta = {BLOCK_SIZE, BLOCK_SIZE};
    Node* shadow = AddChild(root, "Shadow", {BLOCK_SIZE, BLOCK_SIZE}, DROP_SHADOW_OFFSET);
    AddImage(*shadow, "block_drop_shadow", Color{0, 0, 0, 0.3f}, false);
    shadow->SetActive(false);
    Node* bg = AddChild(root, "Bg", {BLOCK_SIZE, BLOCK_SIZE});
    auto* block = root.AddComponent<WoodyBlock>();
    // Sprite 0 is only the starting look; the image is kept in the component so that it can be
    // changed later.
    block->bgImage = AddImage(*bg, SpritesVars::BlockSpriteName(0), BLOCK_WOOD, true);
    block->shadowObject = shadow;
    auto* animator = root.AddComponent<engine::Animator>();
    // A block falling off the board spins one way or the other; at rest it stands square.
    auto spin = [](float degreesPerSecond) {
        // The angle depends on t alone, not on the previous frame, so skipped frames cause no
        // drift. At 360 / 0.6 = 600 degrees per second, t = 0.15 gives 90 degrees, or -90 for the
        // reverse spin, and the full turn at 0.6 s meets the start again.
        return engine::Animator::State{SPIN_SECONDS, true, [degreesPerSecond](Node& n, float t) {
                                           n.localEulerAngles.z = std::fmod(degreesPerSecond * t, 360.0f);
                                       }};
    };
    animator->AddState("BlockAnim", spin(360.0f / SPIN_SECONDS));
    animator->AddState("BlockAnimR", spin(-360.0f / SPIN_SECONDS));
    animator->AddState("BlockNormal", {0.0f, false, [](Node& n, float) { n.localEulerAngles.z = 0.0f; }});
    // Starts disabled, so no state drives the block's angle until the animator is enabled.
    animator->SetEnabled(false);
    block->animator = animator;
}

void BuildTile(Node& root, const std::string& sprite) {
    root.sizeDelta = {BLOCK_SIZE, BLOCK_SIZE};
    Node* face = AddChild(root, "Face", {BLOCK_SIZE, BLOCK_SIZE});
    AddImage(*face, sprite, TILE_WOOD, false);
}

// Unlike BuildTile, the image sits on the root itself and there is no Face child to look for.
void BuildTileShadow(Node& root, const std::string& sprite) {
    root.sizeDelta = {BLOCK_SIZE, BLOCK_SIZE};
    AddImage(root, sprite, Color{0.2f, 0.1f, 0.05f, 0.25f}, false);
}

void BuildWidgetShadow(Node& root) {
    root.sizeDelta = {TRAY_SQUARE, TRAY_SQUARE};
    // Outlines starts as an empty container without an image of its own.
    AddChild(root, "Outlines", {TRAY_SQUARE, TRAY_SQUARE});
    root.AddComponent<WidgetShadow>();
}

// The alpha is cleared after AddImage has chosen the tint, so the image starts invisible both with
// the sprite and with the fallback colour.
void BuildBlockShadow(Node& root) {
    root.sizeDelta = {BLOCK_SIZE, BLOCK_SIZE};
    // Starts transparent: the shadow shows only once the controller finds a fitting cell.
    AddImage(root, "block_outline", Color{1, 1, 1, 0.45f}, false)->color.a = 0.0f;
}

void BuildWood(Node& root) {
    root.sizeDelta = {BLOCK_SIZE, BLOCK_SIZE};
    AddImage(root, "board_cell", CELL_WOOD, false);
    root.AddComponent<Level::Scene::Wood>();
}

void BuildEliminateList(Node& root) {
    // Spans the board, so its scale enlarges the lifted blocks about the board's centre.
    root.anchorMin = {0, 0};
    root.anchorMax = {1, 1};
    // With the anchors stretched to the parent's corners, sizeDelta is a difference from the
    // parent's size, so zero means exactly as large.
    root.sizeDelta = {0, 0};
}

void BuildGuideHand(Node& root) {
    const Vec2 size{150.0f, 170.0f};
    root.sizeDelta = size;
    // The component has to exist before the marker is placed, because its offsets give the
    // position.
    auto* hand = root.AddComponent<GuideHand>();
    // The press marker sits under the fingertip: offsetX in from the left edge, -offsetY down from the top.
    Node* marker = AddChild(root, "Point", {90, 90}, {-size.x * 0.5f + hand->offsetX, size.y * 0.5f + hand->offsetY});
    AddImage(*marker, "guide_press_marker", Color{1, 1, 1, 0.5f}, false);
    marker->SetAsFirstSibling();
    // Zero scale keeps the marker out of sight until something scales it up.
    marker->localScale = {0, 0, 0};
    AddImage(root, SpritesVars::Instance()->guideHandNormal, Color::Hex(0xFFE2C4), false);
}

}  // namespace

// The piece component must already exist when this is called, since its child pointers are filled
// in here.
void BuildPieceTemplate(Node& root, WidgetBase& piece) {
    root.sizeDelta = {TRAY_SQUARE, TRAY_SQUARE};
    // The whole tray square takes the press, so a small piece is as easy to pick up as a big one.
    auto* hit = root.AddComponent<engine::Image>();
    // Hidden by colour and not by disabling the image, which is still needed to receive presses.
    hit->color = Color::Clear();
    root.AddComponent<engine::CanvasGroup>();
    piece.staticChild = AddChild(root, "StaticChild", {TRAY_SQUARE, TRAY_SQUARE});
    piece.moveChild = AddChild(root, "MoveChild", {TRAY_SQUARE, TRAY_SQUARE});
}

void RegisterWoodyWidgetTemplates(engine::Resources& resources) {
    resources.RegisterTemplate("WoodyWidgets/WoodyWidget",
                               [](Node& root) { BuildPieceTemplate(root, *root.AddComponent<WoodyWidget>()); });
    resources.RegisterTemplate("WoodyWidgets/Block", BuildBlock);
    resources.RegisterTemplate("WoodyWidgets/WidgetShadow", BuildWidgetShadow);
    resources.RegisterTemplate("WoodyWidgets/BlockShadow", BuildBlockShadow);
    resources.RegisterTemplate("WoodyWidgets/EliminateList", BuildEliminateList);
    resources.RegisterTemplate("WoodyWidgets/Wood", BuildWood);
    resources.RegisterTemplate("GuideHand", BuildGuideHand);
    const std::pair<const char*, const char*> tiles[] = {{"LeftWidget", "tile_left"},
                                                         {"RightWidget", "tile_right"},
                                                         {"MidWidget", "tile_mid"},
                                                         {"MidLeftWidget", "tile_mid_left"},
                                                         {"MidRightWidget", "tile_mid_right"}};
    for (const auto& [name, sprite] : tiles) {
        // The stored lambda outlives the loop, so it captures its own copy of the sprite name. The
        // first pass registers "WoodyWidgets/3DWidget/LeftWidget" with "tile_left".
        const std::string spriteName = sprite;
        resources.RegisterTemplate(std::string("WoodyWidgets/3DWidget/") + name,
                                   [spriteName](Node& root) { BuildTile(root, spriteName); });
    }
    resources.RegisterTemplate("WoodyWidgets/3DWidget/LeftShadow",
                               [](Node& root) { BuildTileShadow(root, "tile_shadow_left"); });
    resources.RegisterTemplate("WoodyWidgets/3DWidget/RightShadow",
                               [](Node& root) { BuildTileShadow(root, "tile_shadow_right"); });
}

}  // namespace game::scenes
