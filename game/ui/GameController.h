#pragma once

#include "engine/Component.h"

// Carries the day's challenge count across scenes, so the home screen's progress bar can grow
// from where it stood when the player entered the challenge. Lives for the whole run; written by
// the home screen and by LevelController::DoneLevel.
class GameController : public engine::Component {
public:
    static constexpr const char* TEMPLATE = "Persistent/GameController";

    // The live controller; made (and kept across scene loads) when there is none.
    static GameController* Instance();
    static void ResetStatics();

    int startChallengeStars = 0;  // "ChallengeCount" on entering the challenge; 0 once shown
    int endChallengeStars = 0;    // the same plus the levels won in that visit; 0 once shown

    void Awake() override;
    void OnDestroy() override;
};
