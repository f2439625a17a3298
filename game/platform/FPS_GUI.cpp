/*
 * Builds a frame-rate label on its own canvas and refreshes it from Update. SetShown creates and
 * destroys the whole node, and the file-level instance reference records whether one is up, so at
 * most one overlay is made at a time. Update counts frames and real time until the measuring span
 * is exceeded, then shows the average and starts again.
 */
#include "platform/FPS_GUI.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"

namespace {

engine::Ref<FPS_GUI> instance;

constexpr float LABEL_SIZE = 200.0f;
constexpr float LABEL_LEFT_OF_CENTRE = 40.0f;
constexpr float FONT_SIZE = 40.0f;
constexpr engine::Color ORANGE{1.0f, 0.5f, 0.0f, 1.0f};

}  // namespace

void FPS_GUI::SetShown(bool shown) {
    // Asking for the present state does nothing, which also guarantees that instance is set when
    // the hiding branch dereferences it.
    if (shown == IsShown() || !engine::Engine::Exists()) return;
    engine::Engine& engine = engine::Engine::Get();
    if (!shown) {
        engine.Destroy(instance->node);
        instance.Reset();
        return;
    }
    engine::Node* root = engine.CreateNode(NODE_NAME);
    root->AddComponent<engine::Canvas>()->sortingOrder = SORTING_ORDER;
    engine.DontDestroyOnLoad(root);
    // The label's box hangs from the top edge, its left side 40 units short of the centre.
    engine::Node* box = root->AddChild("fpsLabel");
    box->anchorMin = box->anchorMax = {0.0f, 1.0f};
    box->pivot = {0.0f, 1.0f};
    box->anchoredPosition = {engine::Canvas::REFERENCE_WIDTH * 0.5f - LABEL_LEFT_OF_CENTRE, 0.0f};
    box->sizeDelta = {LABEL_SIZE, LABEL_SIZE};
    auto* text = box->AddComponent<engine::Text>();
    text->fontSize = FONT_SIZE;
    text->color = ORANGE;
    text->alignment = engine::TextAlign::UpperLeft;
    // The label reads "FPS: 0.0" until the first measuring span has passed.
    text->text = Label(0.0f);
    auto* overlay = root->AddComponent<FPS_GUI>();
    overlay->label = text;
    instance = overlay;
}

bool FPS_GUI::IsShown() {
    return static_cast<bool>(instance);
}

// Only forgets the reference; unlike SetShown(false) it leaves the node alone.
void FPS_GUI::ResetStatics() {
    instance.Reset();
}

std::string FPS_GUI::Label(float fps) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "FPS: %.1f", double(fps));
    return buffer;
}

void FPS_GUI::Update() {
    // Real frame time: a paused game (time scale 0) still draws frames.
    timePassed += engine::Engine::Get().UnscaledDeltaTime();
    ++m_FrameCount;
    // The span must be exceeded, not just reached: with frames of 0.25 s, eight make 2.0 and wait,
    // the ninth makes 2.25, and 9 / 2.25 shows "FPS: 4.0".
    if (timePassed <= fpsMeasuringDelta) return;
    m_FPS = float(m_FrameCount) / timePassed;
    timePassed = 0.0f;
    m_FrameCount = 0;
    if (engine::Text* text = label.Get()) text->text = Label(m_FPS);
}
