#pragma once

#include <array>

#include "classic/GameModel.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/BackKey.h"
#include "ui/ButtonWiring.h"

namespace engine {
class Node;
class Text;
class Image;
class Button;
}  // namespace engine
class WoodyWidget;

// The view side of the classic screen: score, best score and coins, the three tray slots with the
// entry slide of new pieces, the shake after big clears, and the pause, refresh and coin buttons.
// The classic controller calls it; it decides no rule itself.
class MainGameUIController : public engine::Component, public IBackKeyTarget {
public:
    // Set by the scene.
    engine::Text* currentScoreText = nullptr;
    engine::Text* highterScoreText = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Button* coinBtn = nullptr;
    engine::Text* coinText = nullptr;
    engine::Button* refreshBtn = nullptr;
    engine::Node* trophyImage = nullptr;
    engine::Image* midImage = nullptr;
    std::array<engine::Node*, 3> widgetsPosition{};
    bool needGuide = false;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateScore(int currentScore, int higherScore);
    void UpdateCoin(int val);
    void ChangeMidImage(GameModel model);
    // Deals a piece into a slot: hidden, then sliding in from the right after waitTime seconds.
    WoodyWidget* CreatNewWidget(int id, int index, GameModel model, float waitTime);
    // Slides the waiting pieces out to the left (a new game).
    void RemoveAllWidget();
    void OpenLoseWindow(int score, int money);
    void OpenUnlockChallengeWindow(int score, int money);
    void BackGame();
    void RefreshClick();
    void OnShopClick();
    void Shake(float timeDelay);
    // With nothing open, the back key pauses the game as the pause button does.
    engine::Button* BackKeyButton() override { return pauseButton; }

    static constexpr float ENTRY_OFFSET = 500.0f;

private:
    ButtonWiring wiring;
    int coinSubscription = 0;
};
