#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// Stands its node elsewhere while the banner advert is on screen: for what rests where the
// banner's strip is drawn (the home screen's promotion tile, which the banner from a classic game
// would cover).
class BannerAside : public engine::Component {
  public:
    engine::Vec2 restPosition;
    engine::Vec2 bannerPosition;

    void Update() override;
};
