#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

// The frame-rate overlay: an orange "FPS: n" label at the top of the screen, measured over two
// seconds. Off by default; the --fps option or a developer key shows it, and it survives scene
// changes once shown.
class FPS_GUI : public engine::Component {
  public:
    float fpsMeasuringDelta = 2.0f;
    float timePassed = 0.0f;
    int m_FrameCount = 0;
    float m_FPS = 0.0f;
    engine::Ref<engine::Text> label;

    static constexpr const char* NODE_NAME = "FPS_GUI";
    static constexpr int SORTING_ORDER = 30000;

    // Shows or hides the overlay (creating or destroying its object).
    static void SetShown(bool shown);
    static bool IsShown();
    static void Toggle() { SetShown(!IsShown()); }
    static void ResetStatics();
    // "FPS: " and the rate with one decimal.
    static std::string Label(float fps);

    void Update() override;
};
