#pragma once

#include "engine/Component.h"

// Switches the engine's debug log off for players (the developers' --log keeps it on).
// One stands in the home scene.
class GameMaster : public engine::Component {
public:
    static GameMaster* Instance();
    static void ResetStatics();

    void Awake() override;
    void OnDestroy() override;
};
