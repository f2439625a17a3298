#pragma once

#include <vector>

#include "engine/Object.h"
#include "pieces/WidgetBase.h"

namespace engine {
class Image;
}

// The ghost of a held piece: block outlines that mark where the piece would land. Created by the
// piece on a press; the mode's controller moves it and fades it in and out; it ignores input.
class WidgetShadow : public WidgetBase {
public:
    std::vector<engine::Ref<engine::Image>> childs;

    void Start() override;
    void SetPosition(engine::Node* parent, engine::Vec2 position) override;
    void Move(engine::Vec2 targetPos);
    void HideSelf(float time) { FadeTo(0.0f, time); }
    void ShowSelf(float time) { FadeTo(1.0f, time); }
    void OnPointerDown(const engine::PointerEvent&) override {}
    void OnDrag(const engine::PointerEvent&) override {}
    bool HasStarted() const { return started; }

private:
    void FadeTo(float alpha, float time);
    bool started = false;
};
