#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/render/Toast.h"

// The desktop's host services: URLs open in the system's browser, the clipboard is SDL's, and a
// toast is a dark label near the bottom of the canvas for a moment (drawn by the renderer's overlay).
namespace engine::sdl {

class SdlHost : public IHost {
  public:
    SdlHost();
    bool OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    void ShowToast(const std::string& text) override;
    // No package manager to ask on the desktop.
    bool IsAppInstalled(const std::string&) override { return false; }

    // Appends the toast's quads (if one shows at `seconds` of real time) in canvas units.
    void DrawOverlay(std::vector<DrawQuad>& out, double seconds);
    static constexpr double TOAST_SECONDS = render::Toast::SECONDS;

  private:
    render::Toast toast;
};

}  // namespace engine::sdl
