#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/PointerRouter.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/WindowPlacement.h"
#include "engine/render/FrameRenderer.h"

namespace engine {
class Engine;
}

// The desktop window: SDL set-up, a resizable portrait window placed where the player left it, the
// renderer, and the event pump that turns mouse, touch, keys and window changes into engine input
// and life-cycle calls. The app's windowed runner owns one and pumps it once a frame.
namespace engine::sdl {

struct WindowOptions {
    std::string title = "Timberfit";
    // Where the window's size and place are remembered; empty: neither loaded nor saved.
    std::filesystem::path placementFile;
    // SDL's offscreen video driver with the software renderer (no display needed).
    bool offscreen = false;
    // A fixed size in points instead of the remembered or fitted one (0: none).
    int forcedWidth = 0;
    int forcedHeight = 0;
    // "cpu": our own rasteriser into the window surface; "sdl": SDL_Renderer; empty: SDL_Renderer
    // with a GPU, else the CPU (also when SDL_RENDER_DRIVER asks for "software", or offscreen).
    std::string renderer;
};

class SdlWindow {
  public:
    // Initialises SDL video and opens the window; nullptr with the reason in `error`.
    static std::unique_ptr<SdlWindow> Create(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Hands every waiting SDL event to the engine. Returns false once the player closed the window.
    bool PumpEvents(Engine& engine);
    // Sleeps until an event arrives or `milliseconds` pass.
    void WaitForEvent(int milliseconds);
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // Minimised windows run no frames, as a phone app in the background.
    bool IsMinimized() const { return minimized; }

    render::FrameRenderer& Renderer() { return *renderer; }
    SdlHost& Host() { return host; }
    SDL_Window* Handle() const { return window; }
    const char* RendererName() const;

    // The developer key F3 (the frame-rate overlay); set by the app.
    std::function<void()> onDeveloperKey;

  private:
    SdlWindow() = default;
    void HandleEvent(Engine& engine, const SDL_Event& event);
    void HandleWindowEvent(Engine& engine, const SDL_WindowEvent& event);
    void HandleKey(Engine& engine, const SDL_KeyboardEvent& event);
    void HandleFinger(Engine& engine, const SDL_TouchFingerEvent& event);
    Vec2 CanvasPoint(float windowX, float windowY) const;
    void RememberWindowedPlacement();
    // Tells the engine the drawable size and density when they change.
    void ReportScreen(Engine& engine);
    void ReleasePointer(Engine& engine);

    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<render::FrameRenderer> renderer;
    SdlHost host;
    std::filesystem::path placementFile;
    WindowPlacement windowed;  // the last size and place outside full screen
    bool closed = false;
    bool minimized = false;
    PointerRouter pointer;
};

}  // namespace engine::sdl
