#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "engine/Ui.h"
#include "ui/ButtonWiring.h"

// The home screen: first-run defaults, the daily turnover of the challenge, the start, challenge,
// settings and coin buttons, and the challenge progress bar. One per "Main" scene.
class MainController : public engine::Component {
public:
    static constexpr int STAR_STEPS = 20;
    static constexpr float STAR_STEP_SECONDS = 0.08f;
    static constexpr int LEVELS_PER_DAY_SHOWN = 3;  // the bar is full at three wins
    static constexpr int MAX_CHALLENGES_PER_DAY = 5;

    // The live home screen, or none.
    static MainController* Instance();

    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Button> challengeButton;
    engine::Ref<engine::Button> settingBtn;
    engine::Ref<engine::Slider> challengeSlider;
    engine::Ref<engine::Button> coinBtn;
    engine::Ref<engine::Text> coinText;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void PlayChallenge();
    void OnShopClick();
    void OnSettingClick();
    void UpdateCoin(int val);

private:
    void InitFirstGame();
    void CheckNewDay();
    void ChallengeStarShow();
    void ChallengeStarStep(int stepsLeft, float step);
    ButtonWiring wiring;
    int moneyListener = 0;
};
