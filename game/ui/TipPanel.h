#pragma once

#include <string>
#include <vector>

#include "classic/GameType.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/BackKey.h"
#include "ui/ButtonWiring.h"

// A small confirmation panel for a priced action: pay 60 coins for a hint (challenge) or for three
// new pieces (classic), stop asking, or cancel. Not a dialog of the stack; it acts when it
// becomes active. ShowPanel makes one under the scene's "Canvas".
class TipPanel : public engine::Component, public IBackKeyTarget {
public:
    static constexpr const char* MAIN_GAME_TEMPLATE = "Dialog/TipPanel";
    static constexpr const char* CHALLENGE_TEMPLATE = "Dialog/ChallengeTipPanel";
    static constexpr const char* CHALLENGE_TIP = "It costs 60 gold pieces to hint.";
    static constexpr const char* MAIN_GAME_TIP = "It costs 60 gold pieces to reset three blocks.";
    static constexpr float SCALE_SECONDS = 0.2f;

    // A panel of the given kind under "Canvas"; none when the scene has no canvas.
    static TipPanel* ShowPanel(GameType gameType);
    // Names of the open panels (the automation snapshot).
    static std::vector<std::string> LivePanelNames();
    static void ResetStatics();

    engine::Ref<engine::Text> tipText;
    GameType gameType = GameType::MainGame;
    engine::Ref<engine::Button> okBtn;
    engine::Ref<engine::Button> dontDisplayBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Node> frameImage;

    void OnEnable() override;
    void OnDestroy() override;
    void PlayOpenAnim();
    // The back key cancels, as the close button does.
    engine::Button* BackKeyButton() override { return closeBtn.Get(); }

private:
    void OnOpen();
    void OnOkClick();
    void OnDontDisplayClick();
    void PlayCloseAnim();
    ButtonWiring wiring;
    bool closing = false;
};
