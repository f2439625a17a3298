#include "scenes/MoregameTile.h"

#include "Norvale/MoregameItemUi.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace game::scenes {

namespace {

constexpr float TILE_SIZE = 180.0f;
constexpr float CLOSE_SIZE = 64.0f;
constexpr float CLOSE_ICON_SIZE = 34.0f;
constexpr engine::Color CLOSE_RED = engine::Color::Hex(0xB5452E);
constexpr engine::Color CLOSE_CROSS = engine::Color::Hex(0xFFF3DC);

engine::Image* AddSpriteImage(engine::Node* node, const char* spriteName, engine::Color fallback) {
    auto* image = node->AddComponent<engine::Image>();
    image->sprite = SpritesVars::Instance()->Get(spriteName);
    // A painted sprite brings its own colours; the flat colour stands in until then.
    image->color = image->sprite ? engine::Color::White() : fallback;
    return image;
}

void BuildSmallTile(engine::Node& root) {
    root.sizeDelta = {TILE_SIZE, TILE_SIZE};
    auto* tile = root.AddComponent<Norvale::MoregameItemUi>();
    tile->isFull = false;

    engine::Node* icon = root.AddChild("moregameBtn");
    icon->sizeDelta = {TILE_SIZE, TILE_SIZE};
    icon->AddComponent<engine::RawImage>();
    tile->button = icon->AddComponent<engine::Button>();
    tile->IconView = icon;

    engine::Node* close = icon->AddChild("moregameCloseBtn");
    close->anchorMin = close->anchorMax = {1, 1};
    close->anchoredPosition = {-CLOSE_SIZE * 0.25f, -CLOSE_SIZE * 0.25f};
    close->sizeDelta = {CLOSE_SIZE, CLOSE_SIZE};
    auto* closeImage = AddSpriteImage(close, "button_close", CLOSE_RED);
    auto* closeButton = close->AddComponent<engine::Button>();
    closeButton->targetGraphic = closeImage;
    tile->closeButton = closeButton;

    engine::Node* cross = close->AddChild("Icon");
    cross->sizeDelta = {CLOSE_ICON_SIZE, CLOSE_ICON_SIZE};
    AddSpriteImage(cross, "icon_close", CLOSE_CROSS)->raycastTarget = false;
}

}  // namespace

void RegisterMoregameTile(engine::Resources& resources) {
    resources.RegisterTemplate("Norvale/MoregameItemSmall", BuildSmallTile);
}

}  // namespace game::scenes
