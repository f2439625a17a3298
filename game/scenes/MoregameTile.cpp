/*
 * Builds the small promotion tile as a node tree and registers the builder as a template. The
 * frame and the icon hang under the root, the close button under the icon and the cross under the
 * close button, so moving the icon takes both along. The tile component on the root is handed the
 * frame, the icon and the two buttons as they are created.
 */
#include "scenes/MoregameTile.h"

#include <utility>

#include "Norvale/MoregameItemUi.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace game::scenes {

namespace {

constexpr float TILE_SIZE = 196.0f;
constexpr float ICON_SIZE = 164.0f;
constexpr float CLOSE_SIZE = 64.0f;
constexpr float CLOSE_ICON_SIZE = 34.0f;
constexpr engine::Color FRAME_WOOD = engine::Color::Hex(0x5A3A22);
constexpr engine::Color CLOSE_RED = engine::Color::Hex(0xB5452E);
constexpr engine::Color CLOSE_CROSS = engine::Color::Hex(0xFFF3DC);

engine::Image* AddSpriteImage(engine::Node* node, engine::SpritePtr sprite, engine::Color fallback) {
    auto* image = node->AddComponent<engine::Image>();
    // The sprite is moved into the image, so the colour test below has to read image->sprite and
    // not the parameter.
    image->sprite = std::move(sprite);
    // A painted sprite brings its own colours; the flat colour stands in until then.
    image->color = image->sprite ? engine::Color::White() : fallback;
    return image;
}

void BuildSmallTile(engine::Node& root) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    root.sizeDelta = {TILE_SIZE, TILE_SIZE};
    auto* tile = root.AddComponent<Norvale::MoregameItemUi>();
    tile->isFull = false;

    // A dark wooden plate frames the icon, so any picture sits on the home screen's wood.
    engine::Node* frame = root.AddChild("moregameFrame");
    frame->sizeDelta = {TILE_SIZE, TILE_SIZE};
    // Decoration only: with raycasts off the plate takes no presses itself.
    AddSpriteImage(frame, sprites.Get("promo_frame"), FRAME_WOOD)->raycastTarget = false;
    tile->frame = frame;

    engine::Node* icon = root.AddChild("moregameBtn");
    icon->sizeDelta = {ICON_SIZE, ICON_SIZE};
    icon->AddComponent<engine::RawImage>();
    tile->button = icon->AddComponent<engine::Button>();
    tile->IconView = icon;

    engine::Node* close = icon->AddChild("moregameCloseBtn");
    close->anchorMin = close->anchorMax = {1, 1};
    // A quarter of 64 is 16, so the button is placed 16 units left of and below the icon's top
    // right corner.
    close->anchoredPosition = {-CLOSE_SIZE * 0.25f, -CLOSE_SIZE * 0.25f};
    close->sizeDelta = {CLOSE_SIZE, CLOSE_SIZE};
    auto* closeImage = AddSpriteImage(close, sprites.Get("button_close"), CLOSE_RED);
    auto* closeButton = close->AddComponent<engine::Button>();
    closeButton->targetGraphic = closeImage;
    tile->closeButton = closeButton;

    engine::Node* cross = close->AddChild("Icon");
    cross->sizeDelta = {CLOSE_ICON_SIZE, CLOSE_ICON_SIZE};
    // The cross lies over the close button, so it must let presses through to the button's own
    // image.
    AddSpriteImage(cross, sprites.Get("icon_close"), CLOSE_CROSS)->raycastTarget = false;
}

}  // namespace

void RegisterMoregameTile(engine::Resources& resources) {
    resources.RegisterTemplate("Norvale/MoregameItemSmall", BuildSmallTile);
}

}  // namespace game::scenes
