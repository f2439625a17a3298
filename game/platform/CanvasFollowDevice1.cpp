/*
 * Turns the screen's aspect ratio into a canvas match value, once, in Awake; a later change of
 * window size is not followed.
 */
#include "platform/CanvasFollowDevice1.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"

CanvasFollowDevice1::Fit CanvasFollowDevice1::Compute(int screenWidth, int screenHeight) const {
    Fit fit;
    const float longer = float(std::max(screenWidth, screenHeight));
    const float shorter = float(std::min(screenWidth, screenHeight));
    // Either case would divide by zero below; the default fit, match 1 and no camera size, is
    // returned instead.
    if (shorter <= 0.0f || MaxAspect == MinAspect) return fit;
    const float r = longer / shorter;
    if (r <= TALL_ASPECT) return fit;
    // With the default limits, 1080 by 1920 gives r = 1.78 and a match of 0.78, while 1080 by 2400
    // gives t = 1.22, clamped to 1.
    const float t = (r - MinAspect) / (MaxAspect - MinAspect);
    // The canvas blends between its two sides; beyond them the blend means nothing.
    fit.match = std::clamp(t, 0.0f, 1.0f);
    if (IsUseCame) fit.cameraSize = MinCamSize + t * (MinCamSize - MaxCamSize);
    return fit;
}

void CanvasFollowDevice1::Awake() {
    if (!canvasScaler) canvasScaler = node->GetComponentInParent<engine::Canvas>();
    const engine::ScreenInfo& screen = engine::Engine::Get().Screen();
    const Fit fit = Compute(screen.width, screen.height);
    if (engine::Canvas* canvas = canvasScaler.Get()) canvas->matchWidthOrHeight = fit.match;
    if (fit.cameraSize) cameraOrthographicSize = *fit.cameraSize;
}
