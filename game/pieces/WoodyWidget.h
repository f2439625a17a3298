#pragma once

#include "pieces/WidgetBase.h"

// The classic piece: reports drags and the release to the classic controller, pauses the tutorial
// hand while held, and shrinks away when a new deal replaces it. Dealt by the classic screen.
class WoodyWidget : public WidgetBase {
public:
    int posIndex = 0;  // the tray slot it was dealt into

    void DownCallBack() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnApplicationPause(bool) override { DestroyShadow(); }
    void OnApplicationFocus(bool) override { DestroyShadow(); }

    void ScaleAndRemove();
    void Remove();
    // The controller accepted the drop: the piece is flying onto the board and is no longer a
    // piece the player can take.
    void MarkLanding() { landing = true; }
    bool IsLanding() const { return landing; }
    // The piece is leaving the tray (a new deal or a new game) and no longer takes a press.
    void MarkRemoving() { removing = true; }

private:
    void DestroyShadow();
    bool TakesInput() const;
    bool landing = false;
    bool removing = false;
    bool held = false;
};
