#pragma once

#include "classic/WidgetInfo.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {
class Node;
class Image;
class Animator;
}  // namespace engine

// One square block: part of a piece, then a placed block on the classic board, then a falling
// block that returns to the object pool. The factory, the pieces and the classic controller drive it.
class WoodyBlock : public engine::Component {
public:
    static constexpr float START_SCALE = 0.6f;
    static constexpr float END_SCALE = 1.0f;

    int colorId = 0;
    int rowNum = 0;     // in a piece: row offset from its centre cell; on the board: board row
    int columnNum = 0;  // in a piece: column offset; on the board: board column
    engine::Node* rectTransform = nullptr;
    engine::Vec2 startPosition;
    engine::Vec2 endPosition;
    bool isDestroied = false;
    float endScale = END_SCALE;
    engine::SequencePtr moveSequence;
    // Set by the template.
    engine::Image* bgImage = nullptr;
    engine::Node* shadowObject = nullptr;
    engine::Animator* animator = nullptr;

    void Awake() override;
    void OnEnable() override;

    void ResetLocation(int newCentreXNum, int newCentreYNum);
    void SetStartPosition(engine::Vec2 position);
    void SetEndPosition(engine::Vec2 position) { endPosition = position; }
    void SetLocalPosition(engine::Vec2 position);
    void SetSize(int width);
    // The colour group of a shape id.
    void SetColorId(int shapeId);
    void InitColorId(int value);
    void SetScale(float scale);
    void OpenShadow();
    void CLoseShadow();
    void KillSequence();
    // The lift: from the tray layout to the board layout.
    void ShowWoodyBlock();
    // The flight back: to the tray layout at tray size.
    void BackShowWoodyBlock();
    void OnPlace();
    void OnEliminate(const WidgetInfo& info);
    void Reset() { DelayPlayEliminateAnim(); }
    // The fall off the screen, ending in the object pool; a new game starts it without a message.
    void DelayPlayEliminateAnim();

    static int ColorIdOf(int shapeId);

private:
    void PlayRotateAnim();
    void PlayEliminateAnimTween();
    void RevertSelf();
    void ShowColor();

    engine::Vec2 templateSize{94.0f, 94.0f};
};
