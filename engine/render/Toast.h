#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Ui.h"

// The host's toast where the system has none to show (the desktop window, the page): a dark label
// near the bottom of the canvas for a moment, drawn by the renderer's overlay.
namespace engine::render {

class Toast {
  public:
    Toast();
    void Show(const std::string& text);
    // Appends the toast's quads (if one shows at `seconds` of real time) in canvas units.
    void DrawOverlay(std::vector<DrawQuad>& out, double seconds);
    static constexpr double SECONDS = 2.5;

  private:
    Text label;
    std::shared_ptr<Bitmap> panel;
    double shownAt = -1.0;
    bool pending = false;
};

}  // namespace engine::render
