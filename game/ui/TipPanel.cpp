/*
 * Opens a panel from a template, grows its frame from nothing, and runs one of three button
 * actions before shrinking it away and destroying its node. The buttons all end in PlayCloseAnim,
 * whose closing flag makes further taps do nothing. The panels also register in a file-wide list,
 * from which LivePanelNames reports those not yet being destroyed.
 */
#include "ui/TipPanel.h"

#include <algorithm>

#include "Level/LevelController.h"
#include "classic/GameDefine.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Tweens.h"
#include "storage/UserData.h"

namespace {
// Entries are not removed on destroy; their references turn empty, and the next OnEnable sweeps
// them out.
std::vector<engine::Ref<TipPanel>> openPanels;
constexpr float REFRESH_WAIT = 0.2f;
}  // namespace

TipPanel* TipPanel::ShowPanel(GameType gameType) {
    engine::Engine& engine = engine::Engine::Get();
    engine::Node* canvas = engine.Find("Canvas");
    if (!canvas) return nullptr;
    // The kind only picks the template here; the texts and click branches read the component's own
    // gameType.
    const char* path = gameType == GameType::Challenge ? CHALLENGE_TEMPLATE : MAIN_GAME_TEMPLATE;
    engine::Node* root = engine.resources().Instantiate(path, canvas);
    return root ? root->GetComponent<TipPanel>() : nullptr;
}

std::vector<std::string> TipPanel::LivePanelNames() {
    std::vector<std::string> names;
    for (const auto& panel : openPanels) {
        // A panel still shrinking is listed, since its node is destroyed only after the tween.
        if (panel && !panel->node->IsDestroyPending()) names.push_back(panel->node->name);
    }
    return names;
}

void TipPanel::ResetStatics() { openPanels.clear(); }

void TipPanel::OnEnable() {
    std::erase_if(openPanels, [](const engine::Ref<TipPanel>& p) { return !p; });
    if (std::find(openPanels.begin(), openPanels.end(), engine::Ref<TipPanel>(this)) == openPanels.end())
        openPanels.emplace_back(this);
    // OnEnable can run more than once, so old handlers go first; otherwise one tap could act
    // twice.
    wiring.UnwireAll();
    wiring.Wire(okBtn, [this] { OnOkClick(); });
    wiring.Wire(dontDisplayBtn, [this] { OnDontDisplayClick(); });
    wiring.Wire(closeBtn, [this] { PlayCloseAnim(); });
    OnOpen();
}

void TipPanel::OnDestroy() { wiring.UnwireAll(); }

void TipPanel::OnOpen() {
    if (tipText) tipText->text = gameType == GameType::Challenge ? CHALLENGE_TIP : MAIN_GAME_TIP;
    PlayOpenAnim();
}

void TipPanel::PlayOpenAnim() {
    if (!frameImage) return;
    frameImage->localScale = {0.0f, 0.0f, 1.0f};
    engine::tween::ScaleTo(frameImage.Get(), 1.0f, SCALE_SECONDS);
}

void TipPanel::OnOkClick() {
    if (closing) return;  // the price is paid once, however often OK is tapped while the panel shrinks
    if (gameType == GameType::Challenge) {
        if (Level::LevelController* level = Level::LevelController::Instance()) level->Hint();
    } else {
        if (MainGameController* game = MainGameController::Instance()) game->RemoveAndAddBottomWidget(REFRESH_WAIT, false);
        UserData::ReduceMoney(GameDefine::REFESH_EXPEND);
    }
    PlayCloseAnim();
}

void TipPanel::OnDontDisplayClick() {
    if (closing) return;
    engine::Engine::Get().settings().SetInt(
        gameType == GameType::Challenge ? GameDefine::CHALLENGE_GAME_RESET_TIP : GameDefine::MAIN_GAME_RESET_TIP, 1);
    PlayCloseAnim();
}

void TipPanel::PlayCloseAnim() {
    if (closing) return;
    closing = true;
    // The completion captures the node rather than this, as the node is all it needs. Without a
    // frame there is nothing to shrink, so the node is destroyed at once.
    engine::Node* root = node;
    if (!frameImage) {
        engine::Engine::Get().Destroy(root);
        return;
    }
    engine::tween::ScaleTo(frameImage.Get(), 0.0f, SCALE_SECONDS)->OnComplete([root] {
        engine::Engine::Get().Destroy(root);
    });
}
