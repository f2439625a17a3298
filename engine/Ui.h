#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Bitmap.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

// The UI components: canvas, images, text, buttons, sliders, alpha groups, raw images and a small
// animation player with named states.
namespace engine {

class Node;
struct ScreenInfo;

// The root of a UI tree. Its node spans the reference resolution centred on the origin; roots are
// drawn by ascending sortingOrder (ties by creation order).
class Canvas : public Component {
public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;
    int sortingOrder = 0;
    // How a wider or taller screen is matched (0 = width, 1 = height); used by the screen fitting.
    float matchWidthOrHeight = 0.0f;

    void Awake() override;
    // Converts a screen (canvas) point into a node's local coordinates; false when impossible.
    static bool ScreenPointToLocalPoint(const Node* rect, Vec2 screenPoint, Vec2& localPoint);
    // Converts a node-local point into screen (canvas) coordinates.
    static Vec2 LocalPointToScreen(const Node* rect, Vec2 localPoint);
    // Screen pixels per canvas unit for a screen, blending the width and height ratios to the
    // reference resolution geometrically by `match` (0 = width, 1 = height), as canvas scalers do.
    static float ScaleFactor(const ScreenInfo& screen, float match);
    // A screen pixel (origin top left, y down) to canvas coordinates (origin centre, y up), and back.
    static Vec2 PixelToCanvas(Vec2 pixel, const ScreenInfo& screen, float match);
    static Vec2 CanvasToPixel(Vec2 canvasPoint, const ScreenInfo& screen, float match);
};

// Something drawn: colour with alpha and a raycast flag.
class Graphic : public Component {
public:
    Graphic() { isGraphic = true; }
    Color color = Color::White();
    bool raycastTarget = true;
    void SetAlpha(float alpha) { color.a = alpha; }
};

class Image : public Graphic {
public:
    Image() { drawRole = DrawRole::Image; }
    SpritePtr sprite;
    // Drawn keeping the sprite's aspect ratio inside the rect.
    bool preserveAspect = false;
    // Horizontal fill from the left, 0..1 (1 draws it all).
    float fillAmount = 1.0f;
};

class RawImage : public Graphic {
public:
    RawImage() { drawRole = DrawRole::RawImage; }
    std::shared_ptr<const Bitmap> texture;
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() {
        raycastTarget = false;
        drawRole = DrawRole::Text;
    }
    std::string text;
    float fontSize = 48.0f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    // An outline around the glyphs, in layout units (0 for none), and its colour.
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
    // A drop shadow offset in layout units (zero for none).
    Vec2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0.35f};
    // Rasterised form, rebuilt by the renderer when `text` or the style changes.
    std::shared_ptr<Bitmap> cache;
    std::string cacheKey;
    // The box of `cache` the rasteriser painted (all else is clear), cleared to draw it again in place.
    int cachePainted[4] = {0, 0, 0, 0};
};

// Multiplies the alpha of everything below it; can make a subtree ignore input.
class CanvasGroup : public Component {
public:
    CanvasGroup() { drawRole = DrawRole::Group; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A list of callbacks with ids, so an owner can remove exactly what it added.
class Listeners {
public:
    using Id = int;
    Id Add(std::function<void()> callback);
    void Remove(Id id);
    void Clear();
    void Invoke();
    size_t Count() const { return callbacks.size(); }

private:
    std::vector<std::pair<Id, std::function<void()>>> callbacks;
    Id nextId = 1;
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler,
               public IPointerClickHandler {
public:
    // A button that is not interactable draws its node and children this much darker, so it
    // reads as disabled without each screen painting its own disabled state.
    static constexpr float DISABLED_SHADE = 0.55f;
    Button() { drawRole = DrawRole::Button; }
    Listeners onClick;
    bool interactable = true;
    // The graphic darkened while pressed (the node's own image when null).
    Graphic* targetGraphic = nullptr;
    // Scale of the node while held, for a little give under the finger.
    float pressedScale = 0.94f;

    // Interactable and not inside a non-interactable group.
    bool IsInteractable() const;
    // What a tap that lands on the button does: its listeners run when it is active and
    // interactable. For keys that stand for a button. True when they ran.
    bool Click();
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnDisable() override;

private:
    bool held = false;
    Vec3 restScale{1, 1, 1};
};

// A horizontal bar: the fill node's right anchor follows the normalised value.
class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Node* fillRect = nullptr;
    std::function<void(float)> onValueChanged;

    float Value() const { return value; }
    void SetValue(float v);
    float NormalizedValue() const;

private:
    void Refresh();
    float value = 0.0f;
};

// Plays named states defined in code. A state animates its node over a duration, once or looping.
class Animator : public Component {
public:
    struct State {
        float duration = 0.0f;
        bool loop = false;
        // Sets the node's pose at `seconds` into the state.
        std::function<void(Node&, float seconds)> apply;
    };
    void AddState(const std::string& stateName, State state);
    bool HasState(const std::string& stateName) const { return states.count(stateName) != 0; }
    // Starts a state from its beginning; unknown names are ignored.
    void Play(const std::string& stateName);
    const std::string& CurrentState() const { return current; }
    float StateTime() const { return time; }
    void Update() override;

private:
    std::map<std::string, State> states;
    std::string current;
    State* playing = nullptr;  // the entry of `current`
    float time = 0.0f;
};

}  // namespace engine
