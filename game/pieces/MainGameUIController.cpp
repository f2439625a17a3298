/*
 * Shows the classic game's numbers and tray, and turns button presses into dialogs, a scene change
 * or a paid redeal. Pieces enter a slot from ENTRY_OFFSET on the right and leave to the same
 * distance on the left, both by tweens on the piece's node, which lets the exit find and finish an
 * entry still running. The tutorial flag, read from the settings on enable, closes refresh and
 * shop and makes the pause button load the main scene directly.
 */
#include "pieces/MainGameUIController.h"

#include <string>

#include "classic/GameDefine.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "pieces/WoodyWidget.h"
#include "pieces/WoodyWidgetCreateCtrl.h"
#include "storage/SettingsKeys.h"
#include "storage/UserData.h"
#include "ui/ChallengeUnlockDialog.h"
#include "ui/LoadSceneUtil.h"
#include "ui/LoseDialog.h"
#include "ui/PauseDialog.h"
#include "ui/ShopDialog.h"
#include "ui/TipPanel.h"

using engine::Vec2;

void MainGameUIController::OnEnable() {
    // With nothing stored the default of 1 applies, so a first run counts as needing the tutorial.
    needGuide = engine::Engine::Get().settings().GetInt(SettingsKeys::NEED_GUIDE, 1) == 1;
    wiring.Wire(pauseButton, [this] { BackGame(); });
    wiring.Wire(refreshBtn, [this] { RefreshClick(); });
    wiring.Wire(coinBtn, [this] { OnShopClick(); });
}

void MainGameUIController::OnDisable() { wiring.UnwireAll(); }

void MainGameUIController::Start() {
    // Tied to Start and OnDestroy rather than to enabling, so the coin label keeps following the
    // balance while the component is disabled.
    coinSubscription = UserData::MoneyChengeEvt.Add([this](int money) { UpdateCoin(money); }, this);
    // Fills the label now instead of leaving it until the first change event.
    UpdateCoin(UserData::Money());
}

// The handler captures this object, so it must be gone from the event before the object is.
void MainGameUIController::OnDestroy() { UserData::MoneyChengeEvt.Remove(coinSubscription); }

void MainGameUIController::UpdateScore(int currentScore, int higherScore) {
    if (currentScoreText) currentScoreText->text = std::to_string(currentScore);
    if (highterScoreText) highterScoreText->text = std::to_string(higherScore);
}

void MainGameUIController::UpdateCoin(int val) {
    if (coinText) coinText->text = std::to_string(val);
}

void MainGameUIController::ChangeMidImage(GameModel model) {
    if (!midImage) return;
    SpritesVars* sprites = SpritesVars::Instance();
    if (auto sprite = sprites->Get(model == GameModel::Ten ? sprites->tenMidSprite : sprites->eightMidSprite))
        midImage->sprite = sprite;
}

// Returns nullptr for an index outside the tray, an unset slot, or when creation yields no
// WoodyWidget. Otherwise the piece is returned at once, still hidden and off to the right; it
// appears after waitTime.
WoodyWidget* MainGameUIController::CreatNewWidget(int id, int index, GameModel model, float waitTime) {
    if (index < 0 || index >= int(widgetsPosition.size()) || !widgetsPosition[size_t(index)]) return nullptr;
    engine::Node* slot = widgetsPosition[size_t(index)];
    // An occupied slot is only logged and the deal goes on, because a departing piece remains a
    // child of its slot until its exit animation ends.
    if (slot->ChildCount() > 0) engine::log::Info("Creat New Widget error " + std::to_string(index));
    auto* piece = dynamic_cast<WoodyWidget*>(WoodyWidgetCreateCtrl::Instance()->CreateWidget(
        id, slot, WidgetLocationType(index + 1), false, false, model == GameModel::Eight));
    if (!piece) return nullptr;
    piece->posIndex = index;
    // Half the piece's height at 60 a row, measured up from a base line of -180: one row gives
    // -150, three rows -90, five rows -30. Pieces of different heights thus stand on the same
    // line.
    const float y = float(piece->boxHighCount) * 0.5f * 60.0f - 180.0f;
    engine::Node* pieceNode = piece->node;
    pieceNode->anchoredPosition = {pieceNode->anchoredPosition.x + ENTRY_OFFSET, y};
    // Records the resting place, x 0, and not the shifted x the node has at this moment.
    piece->SetOldPos({0, y});
    pieceNode->SetActive(false);
    // Only x is animated, which leaves the height set above untouched.
    auto slide = engine::tween::FloatTo([pieceNode] { return pieceNode->anchoredPosition.x; },
                                        [pieceNode](const float& x) { pieceNode->anchoredPosition.x = x; }, 0.0f, 0.3f,
                                        pieceNode);
    slide->SetEase(engine::Ease::OutCubic);
    // With a waitTime of 0.2 the piece is hidden until 0.2 and then slides until 0.5. Activation
    // and slide share one start time, so it is never seen standing still at the offset.
    engine::tween::NewSequence(pieceNode)
        ->InsertCallback(waitTime, [pieceNode] { pieceNode->SetActive(true); })
        ->Insert(waitTime, slide);
    return piece;
}

// The pieces are not gone on return: each stays in its slot for the 0.3 seconds of its slide and
// is destroyed at the end of it.
void MainGameUIController::RemoveAllWidget() {
    for (engine::Node* slot : widgetsPosition) {
        if (!slot) continue;
        // Every piece of the slot goes, not only the first: a piece just dealt may stand behind one
        // still shrinking away, and it must not stay behind once the controller has let go of it.
        for (const auto& owned : slot->Children()) {
            engine::Node* child = owned.get();
            // A node already due for destruction can still be listed here; it needs no second
            // exit.
            if (child->IsDestroyPending()) continue;
            // Flagged before the slide begins, since the piece lives on until the slide is over.
            if (auto* piece = child->GetComponent<WoodyWidget>()) piece->MarkRemoving();
            // A piece still waiting for its entry finishes it first, so both slides never fight.
            engine::tween::KillTweensOf(child, true);
            auto slide = engine::tween::FloatTo([child] { return child->anchoredPosition.x; },
                                                [child](const float& x) { child->anchoredPosition.x = x; },
                                                -ENTRY_OFFSET, 0.3f, child);
            slide->SetEase(engine::Ease::InCubic)->OnComplete([child] { engine::Engine::Get().Destroy(child); });
        }
    }
}

void MainGameUIController::OpenLoseWindow(int score, int) { LoseDialog::ShowDialog(score); }

void MainGameUIController::OpenUnlockChallengeWindow(int score, int) { ChallengeUnlockDialog::ShowDialog(score); }

void MainGameUIController::BackGame() {
    if (needGuide) LoadSceneUtil::LoadScene("Main");
    else PauseDialog::ShowDialog();
}

// Ends in one of four ways: nothing during the tutorial, the shop when coins are short, the tip
// panel, or an immediate redeal and payment. When ShowPanel returns false the click falls through
// to the last of these, so the button still works without the panel.
void MainGameUIController::RefreshClick() {
    if (needGuide) return;
    // A balance exactly equal to the price is enough.
    if (UserData::Money() < GameDefine::REFESH_EXPEND) {
        ShopDialog::ShowDialog();
        return;
    }
    // The player is asked before coins go, unless they chose not to be; the panel's OK pays.
    if (engine::Engine::Get().settings().GetInt(GameDefine::MAIN_GAME_RESET_TIP, 0) != 1 &&
        TipPanel::ShowPanel(GameType::MainGame))
        return;
    if (MainGameController* controller = MainGameController::Instance()) controller->RemoveAndAddBottomWidget(0.2f, false);
    UserData::ReduceMoney(GameDefine::REFESH_EXPEND);
}

void MainGameUIController::OnShopClick() {
    if (!needGuide) ShopDialog::ShowDialog();
}

void MainGameUIController::Shake(float timeDelay) {
    // The parent is shaken rather than this node, so everything else under it moves too.
    engine::Node* screen = node->Parent();
    engine::Node* trophy = trophyImage;
    engine::Engine::Get().scheduler().RunAfter(this, timeDelay, [screen, trophy] {
        // A shake still running is finished first: a new one starting from a displaced origin
        // would leave the screen off its place.
        if (screen) {
            engine::tween::KillTweensOf(screen, true);
            engine::tween::ShakeAnchored(screen, 1.0f, {5, 5}, 10, 90, false, true);
        }
        // Handled apart from the screen, so either node may be missing without stopping the
        // other's shake. Finishing the old shake first matters here as well, or the trophy could
        // settle at a tilt.
        if (trophy) {
            engine::tween::KillTweensOf(trophy, true);
            engine::tween::ShakeRotation(trophy, 0.8f, 60, 5, 10, true);
        }
    });
}
