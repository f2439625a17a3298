/*
 * Implements the UI components' behaviour: converting between pixels, canvas units and node
 * coordinates, pressing buttons, moving sliders and playing poses. A pixel goes through
 * PixelToCanvas first, and the resulting canvas point is what ScreenPointToLocalPoint takes. A
 * button keeps press feedback apart from clicking: down, up and disable handle the node's scale,
 * while OnPointerClick and Click run the listeners.
 */
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

// --- Canvas ---

void Canvas::Awake() {
    if (!node->Parent()) node->sizeDelta = {REFERENCE_WIDTH, REFERENCE_HEIGHT};
}

bool Canvas::ScreenPointToLocalPoint(const Node* rect, Vec2 screenPoint, Vec2& localPoint) {
    if (!rect) return false;
    const Affine m = rect->WorldMatrix();
    // A node scaled to zero on an axis has no inverse; localPoint is then left untouched.
    if (m.Determinant() == 0.0f) return false;
    localPoint = m.Inverse().Apply(screenPoint);
    return true;
}

Vec2 Canvas::LocalPointToScreen(const Node* rect, Vec2 localPoint) {
    return rect ? rect->WorldMatrix().Apply(localPoint) : localPoint;
}

float Canvas::ScaleFactor(const ScreenInfo& screen, float match) {
    if (screen.width <= 0 || screen.height <= 0) return 1.0f;
    // A NaN or infinite match counts as 0, which follows the width.
    const float t = std::isfinite(match) ? Clamp01(match) : 0.0f;
    const float logWidth = std::log2(float(screen.width) / REFERENCE_WIDTH);
    const float logHeight = std::log2(float(screen.height) / REFERENCE_HEIGHT);
    // For 2160 x 1920 the logarithms are 1 and 0, so a match of 0.5 gives 2 to the power 0.5,
    // about 1.41.
    return std::exp2(Lerp(logWidth, logHeight, t));
}

Vec2 Canvas::PixelToCanvas(Vec2 pixel, const ScreenInfo& screen, float match) {
    const float scale = ScaleFactor(screen, match);
    // At 1080 x 1920 the scale is 1, and pixel (0, 0) becomes (-540, 960).
    return {(pixel.x - float(screen.width) * 0.5f) / scale, (float(screen.height) * 0.5f - pixel.y) / scale};
}

Vec2 Canvas::CanvasToPixel(Vec2 canvasPoint, const ScreenInfo& screen, float match) {
    const float scale = ScaleFactor(screen, match);
    return {canvasPoint.x * scale + float(screen.width) * 0.5f, float(screen.height) * 0.5f - canvasPoint.y * scale};
}

// --- Listeners ---

Listeners::Id Listeners::Add(std::function<void()> callback) {
    // Clear does not reset the counter, so an id from before it cannot remove a callback added
    // later.
    const Id id = nextId++;
    callbacks.emplace_back(id, std::move(callback));
    return id;
}

void Listeners::Remove(Id id) {
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(), [id](auto& p) { return p.first == id; }),
                    callbacks.end());
}

void Listeners::Clear() { callbacks.clear(); }

void Listeners::Invoke() {
    // A listener removed during the round still runs in it, and one added waits for the next
    // Invoke.
    const auto snapshot = callbacks;  // a callback may add or remove listeners
    for (const auto& [id, callback] : snapshot) {
        if (callback) log::Guarded("listener", callback);  // one failing listener does not silence the rest
    }
}

// --- Button ---

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Node* n = node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->IsEnabled() && !group->interactable)
                return false;
        }
    }
    return true;
}

void Button::OnPointerDown(const PointerEvent&) {
    // A second press while held would save the shrunk scale as restScale, and the node would stay
    // small after release.
    if (!IsInteractable() || held) return;
    held = true;
    restScale = node->localScale;
    node->localScale = {restScale.x * pressedScale, restScale.y * pressedScale, restScale.z};
}

// Does not ask IsInteractable, so a button switched off while held still gets its scale back.
void Button::OnPointerUp(const PointerEvent&) {
    if (!held) return;
    held = false;
    node->localScale = restScale;
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

bool Button::Click() {
    if (!IsActiveAndEnabled() || IsDestroyPending() || !IsInteractable()) return false;
    // A screen on its way out takes no taps (the raycast skips it); nor does it take this.
    for (const Node* n = node; n; n = n->Parent()) {
        if (n->IsDestroyPending()) return false;
    }
    onClick.Invoke();
    return true;
}

// If no pointer-up followed, the node would stay shrunk and held would block later presses.
void Button::OnDisable() {
    if (held) {
        held = false;
        node->localScale = restScale;
    }
}

// --- Slider ---

void Slider::SetValue(float v) {
    // std::clamp needs its low bound first, and minValue may be the larger one.
    const float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (clamped == value) {
        // The range may have changed even though the value has not, so the bar is still updated.
        Refresh();
        return;
    }
    value = clamped;
    Refresh();
    if (onValueChanged) onValueChanged(value);
}

float Slider::NormalizedValue() const {
    // A reversed range works too: from 10 to 0, a value of 2.5 gives 0.75.
    return maxValue == minValue ? 0.0f : Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::Refresh() {
    if (!fillRect) return;
    fillRect->anchorMin.x = 0.0f;
    fillRect->anchorMax.x = NormalizedValue();
}

// --- Animator ---

void Animator::AddState(const std::string& stateName, State state) {
    // Replacing the state being played overwrites its map entry in place, so the next Update
    // already uses the new one.
    states[stateName] = std::move(state);
}

void Animator::Play(const std::string& stateName) {
    auto it = states.find(stateName);
    if (it == states.end()) return;
    current = stateName;
    playing = &it->second;  // map entries stay put, so Update needs no lookup by name
    time = 0.0f;
    if (it->second.apply) it->second.apply(*node, 0.0f);
}

void Animator::Update() {
    if (!playing) return;
    State& s = *playing;
    time += Engine::Get().DeltaTime();
    float t = time;
    if (s.duration > 0) {
        if (s.loop) {
            while (t >= s.duration) t -= s.duration;
            // With a duration of 0.5, a time of 1.2 wraps to 0.2. It is stored before apply runs,
            // so a Play called from there keeps its reset.
            time = t;
        } else {
            // Only t is capped; time keeps growing, and the final pose is applied again on each
            // Update.
            t = std::min(t, s.duration);
        }
    }
    if (s.apply) s.apply(*node, t);
}

}  // namespace engine
