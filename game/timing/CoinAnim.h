#pragma once

#include "engine/Component.h"

// Flies its coin sprite to the coin counter's icon (the node named "Coin") in 0.2 s when it
// becomes active, then destroys its node. The dialogs that pay out coins create a few of these.
class CoinAnim : public engine::Component {
  public:
    static constexpr const char* TARGET_NAME = "Coin";
    static constexpr float FLIGHT_SECONDS = 0.2f;

    void OnEnable() override;
};
