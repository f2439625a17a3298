/*
 * Shows, hides and places the outlines of a held piece as one. Start gathers their images into a
 * list, and each fade runs over that list; fades asked for before Start are ignored.
 */
#include "pieces/WidgetShadow.h"

#include "engine/Node.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"

void WidgetShadow::Start() {
    if (engine::Node* outlines = node->GetChild(0)) {
        for (const auto& child : outlines->Children()) {
            if (auto* image = child->GetComponent<engine::Image>()) childs.emplace_back(image);
        }
    }
    // Has to precede HideSelf, whose fade is ignored until this is set.
    started = true;
    HideSelf(0);
}

void WidgetShadow::SetPosition(engine::Node* parent, engine::Vec2 position) {
    node->SetParent(parent, true);
    engine::tween::KillTweensOf(node, false);
    // Puts the centre cell on position, whereas Move sets the node's own position as given.
    node->anchoredPosition = position - boxCentrePosition;
}

void WidgetShadow::Move(engine::Vec2 targetPos) {
    engine::tween::KillTweensOf(node, false);
    node->anchoredPosition = targetPos;
}

void WidgetShadow::FadeTo(float alpha, float time) {
    if (!started) return;
    for (auto& ref : childs) {
        engine::Image* image = ref.Get();
        if (!image) continue;
        // A fade replaces the one still running, so a quick show-then-hide ends hidden.
        engine::tween::KillTweensOf(image, false);
        if (time <= 0) image->SetAlpha(alpha);
        else engine::tween::FadeImage(image, alpha, time);
    }
}
