#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

// Keeps a screen's bottom panel (`bot`) clear of the banner advert: low until a banner shows,
// then raised by the banner's estimated height, once. Stands on the classic and challenge screens.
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
    // Where `bot` stands once a banner shows.
    static float RaisedY(int bannerHeight);

    void Start() override;
    void Update() override;
};
