/*
 * Turns the node by the real seconds since the last mark times the speed: 0.2 s at -75 gives -15
 * degrees.
 */
#include "timing/RotateAnimation.h"

#include "engine/Engine.h"
#include "engine/Node.h"

namespace {
float Now() {
    return static_cast<float>(engine::Engine::Get().RealTime());
}
}  // namespace

void RotateAnimation::Start() {
    lastTime = Now();
}

void RotateAnimation::Update() {
    if (isCancled) return;
    const float now = Now();
    node->SetWorldRotationZ(node->WorldRotationZ() + (now - lastTime) * speed);
    lastTime = now;
}
