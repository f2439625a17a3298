#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/PointerRouter.h"
#include "engine/render/FrameRenderer.h"

namespace engine {
class Engine;
}

// The page around the game: the canvas fitted to the page, touch and mouse on it turned into the
// engine's pointer events (as the desktop window turns SDL's), Esc and the browser's back button,
// the tab's visibility as the app's pause and resume, and the browser's animation frames as the
// frame loop.
namespace engine::web {

class WebWindow {
  public:
    // As the desktop's loop: a frame never claims more than this, however long the tab slept.
    static constexpr float MAXIMUM_FRAME_SECONDS = 0.25f;

    WebWindow(Engine& engine, render::FrameRenderer& renderer);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Starts the frame loop: frame(seconds) once an animation frame, with the real time since the
    // last one; never returns control to the caller's caller (emscripten's loop takes over).
    void Run(std::function<void(float)> frame);
    // Refits the canvas if the page changed size and hands the engine pointer presses held back.
    // Called at the top of every frame (also by the automation's frames).
    void BeforeFrame();
    bool Hidden() const { return hidden; }

    // Every touch, click or key: where browsers allow audio to start.
    std::function<void()> onUserGesture;
    // The tab was hidden (true) or shown again (false), after the engine heard of it.
    std::function<void(bool hidden)> onHidden;

    // The page's own handlers (called by emscripten's html5 callbacks).
    bool HandleTouch(int type, const void* event);
    bool HandleMouse(int type, const void* event);
    bool HandleKey(int type, const void* event);
    void HandleVisibility(bool nowHidden);
    void HandleFocus(bool focused);
    void HandleBack();
    void ReleasePointer();

  private:
    Vec2 CanvasPoint(double cssX, double cssY) const;
    void Refit();

    Engine& engine;
    render::FrameRenderer& renderer;
    std::function<void(float)> frame;
    double lastFrameMs = 0;
    double canvasLeft = 0, canvasTop = 0;  // the canvas's place in the page, CSS pixels
    bool hidden = false;
    PointerRouter pointer;
};

}  // namespace engine::web
