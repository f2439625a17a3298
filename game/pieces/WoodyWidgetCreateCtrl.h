#pragma once

#include "classic/WidgetLocationType.h"

namespace engine {
class Node;
}
class WidgetBase;

// Builds every piece of both modes from a shape id: the piece node, its pooled blocks laid out for
// the board, and its tray tiles whose side faces follow the tray slot. Called by the classic
// screen, the classic tutorial and the challenge level set-up and hints.
class WoodyWidgetCreateCtrl {
public:
    int startBoxWidth = 56;
    int defaultEndBoxWidth = 94;
    int challengeBoxWidth = 118;
    float startBoxScale = 0.6f;
    float defaultChallengeScale = 1.25f;

    static WoodyWidgetCreateCtrl* Instance();

    // A Widget when isChallenge, else a WoodyWidget; nullptr for an unknown id or template.
    WidgetBase* CreateWidget(int id, engine::Node* parent, WidgetLocationType location, bool isChallenge, bool isGuide,
                             bool isEight);

    // The tray tile of a block by slot and open sides.
    static const char* TileName(WidgetLocationType location, bool leftEmpty, bool rightEmpty);
};
