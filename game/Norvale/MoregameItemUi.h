#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Norvale/MoregameInfor.h"
#include "engine/Bitmap.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/ButtonWiring.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace Norvale {

// A promotion tile: shows the icon of a game that CrossManager hands it and opens that game's
// store page when tapped. Stands on the home screen; the icon node stays hidden until an icon
// arrives, so a tile without an entry shows nothing.
class MoregameItemUi : public engine::Component {
  public:
    bool isFull = false;
    bool UseNativeSize = false;
    // The icon's node: a RawImage, and the tile's button; hidden until an icon is shown.
    engine::Ref<engine::Node> IconView;
    std::optional<MoregameInfor> Infor;
    bool _isInited = false;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Button> closeButton;
    // The plate behind the icon; shown and hidden with it.
    engine::Ref<engine::Node> frame;

    static constexpr float RETRY_SECONDS = 2.0f;
    static constexpr const char* STORE_QUERY = "?id=";

    // The store's details page prefix; the configured store, else the one this app uses.
    static std::string APP_LINK();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void LoadMoregame();
    void Init(const MoregameInfor& infor);
    void SetTexture(std::shared_ptr<const engine::Bitmap> texture);
    void OnClick();
    void OnClickClose();

  private:
    void SetIconVisible(bool visible);
    ButtonWiring wiring;
    // The icon's room on the tile, as laid out; an icon is fitted into it.
    engine::Vec2 iconBox{0.0f, 0.0f};
    // Bumped by each Init and each deactivation, so a late icon of an earlier entry is dropped.
    uint64_t shownGeneration = 0;
};

}  // namespace Norvale
