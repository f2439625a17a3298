#pragma once

#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Canvas;
}

// Fits a scene's canvas to the screen's aspect ratio once, when created: tall screens blend the
// canvas scaling towards matching the height. Stands on a scene's root canvas.
//
// The engine always letterboxes the whole 1080 by 1920 canvas into the window, so the match value
// never crops or moves the layout; it records which side the screen follows. There is no world
// camera either: the size the main camera would take is kept in cameraOrthographicSize.
class CanvasFollowDevice1 : public engine::Component {
  public:
    bool IsUseCame = false;
    float MaxAspect = 2.0f;
    float MinAspect = 1.0f;
    float MaxCamSize = 5.0f;
    float MinCamSize = 5.0f;
    engine::Ref<engine::Canvas> canvasScaler;
    float cameraOrthographicSize = 5.0f;

    // What the rules make of a screen: the canvas match (0 = width, 1 = height) and, when the
    // camera is used and the screen is tall, the camera's orthographic size.
    struct Fit {
        float match = 1.0f;
        std::optional<float> cameraSize;
    };
    static constexpr float TALL_ASPECT = 1.7f;
    Fit Compute(int screenWidth, int screenHeight) const;

    void Awake() override;
};
