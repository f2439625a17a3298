/*
 * Grows a panel from nothing when it is enabled and shrinks it away when its button is clicked,
 * destroying the node once the shrink has ended.
 */
#include "ui/ChallengeDialog.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Tweens.h"

void ChallengeDialog::OnEnable() {
    if (!frame) return;
    engine::Node* panel = frame->node;
    panel->localScale = {0.0f, 0.0f, 1.0f};
    engine::tween::ScaleTo(panel, 1.0f, SCALE_SECONDS)->SetEase(engine::Ease::OutBack);
}

void ChallengeDialog::Start() {
    if (btn) btn->onClick.Add([this] { OnBtnClick(); });
    if (scoreText) scoreText->text = std::to_string(engine::Engine::Get().settings().GetInt("HigherScore", 0));
}

void ChallengeDialog::OnBtnClick() {
    if (closing) return;  // one dismissal, however often the button is tapped while it shrinks
    closing = true;
    engine::Node* root = node;
    // With no frame there is no tween whose end would remove the panel, so it is destroyed at
    // once.
    if (!frame) {
        engine::Engine::Get().Destroy(root);
        return;
    }
    engine::tween::ScaleTo(frame->node, 0.0f, SCALE_SECONDS)->SetEase(engine::Ease::InBack)->OnComplete([root] {
        engine::Engine::Get().Destroy(root);
    });
}
