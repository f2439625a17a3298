#pragma once

#include <optional>
#include <vector>

#include "engine/Object.h"
#include "pieces/WidgetBase.h"

namespace Level::Scene {

class Wood;

// The challenge piece: lifted, dragged and released like every piece, but its drops, its ghost
// and taking it off the board again are judged by LevelController. The level set-up makes one
// per piece of the level file; the hint makes translucent copies that ignore all input.
class Widget : public WidgetBase {
  public:
    int woodRowIndex = 0;  // solution cell of the centre cell, from the level file
    int woodColumnIndex = 0;
    // The cells it covers while on the board; nothing while off it.
    std::optional<std::vector<engine::Ref<Wood>>> coverWoods;
    bool isHint = false;

    void Awake() override;
    void DownCallBack() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void ResetPosition() override;

    void SetWoodIndex(int row, int column) {
        woodRowIndex = row;
        woodColumnIndex = column;
    }
    void SetCoverWood(std::optional<std::vector<engine::Ref<Wood>>> list) { coverWoods = std::move(list); }
    const std::optional<std::vector<engine::Ref<Wood>>>& GetCoverWoods() const { return coverWoods; }
    // The reset button sends it back to the tray, freeing its cells.
    void ResetBtnAction();
    // Turns this copy into the hint: half transparent, gliding onto point at the piece's angle.
    void HintMove(engine::Vec2 point);
    // Marks the piece as the one whose copy shows its place: a pulsing glow around it while it
    // waits in the tray (it hides with the tray picture whenever the piece is held or fitted).
    void MarkHinted();
    engine::Node* HintMark() const { return hintMark.Get(); }
    // The tutorial hint points at this piece: from now on it can be picked up.
    void ReleaseGuideLock();
    bool IsGuideLocked() const { return guideLocked; }

  private:
    void DestroyShadow();
    // The piece's tray square takes presses in the tray. On the board it would cover the pieces
    // fitted before it, so there only its blocks do.
    void SetTrayHitArea(bool enabled);
    // Set at creation while the tutorial is pending. Kept apart from lockDrag, which every press
    // rewrites from the touch count, so a one-finger press cannot free a piece the hand has not
    // shown yet.
    bool guideLocked = false;
    engine::Ref<engine::Node> hintMark;
};

}  // namespace Level::Scene
