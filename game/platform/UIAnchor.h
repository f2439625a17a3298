#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

// Keeps a screen's bottom panel (`bot`) clear of the banner advert: low until a banner shows,
// then raised by the banner's estimated height, once. Stands on the classic screen.
//
// The estimate is of a native banner in device pixels; the banner this game draws is a strip of
// the canvas that fits under the resting panel. So the raise stops where what `bot` holds would
// reach `mid` (the board above it): on a dense screen the estimate must not push the tray onto
// the board.
class UIAnchor : public engine::Component {
  public:
    engine::Ref<engine::Node> mid;
    engine::Ref<engine::Node> bot;
    bool isSetPos = false;

    static constexpr float REST_Y = 200.0f;
    static constexpr float MAX_Y = 500.0f;
    static constexpr float BANNER_MARGIN = 50.0f;

    // The banner's height on this device's screen, estimated from its height and density.
    static int GetBannerHeightInPixel();
    static int BannerHeightInPixel(int screenHeight, float dpi);
    // Where `bot` stands once a banner shows, with nothing above it.
    static float RaisedY(int bannerHeight);
    // The highest `bot` may stand with its children still below `mid`'s lower edge (never under
    // where it stands now); no limit without both.
    static float HighestY(const engine::Node* bot, const engine::Node* mid);

    void Start() override;
    void Update() override;
};
