#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/SoftwareRenderer.h"

// The software rasteriser drawing straight into the desktop window's surface.
namespace engine::sdl {

class SurfaceRenderer : public render::SoftwareRenderer {
  public:
    explicit SurfaceRenderer(SDL_Window* window);

    bool SaveScreenshot(const std::string& path) override;

  protected:
    render::Framebuffer BeginFrame() override;
    void EndFrame() override;
    // The window surface is in pixels, as the drawable would be.
    void OutputSize(int& w, int& h) const override { SDL_GetWindowSizeInPixels(window, &w, &h); }
    void PointSize(int& w, int& h) const override { SDL_GetWindowSize(window, &w, &h); }

  private:
    SDL_Window* window;
    SDL_Surface* surface = nullptr;  // the window's, valid for this frame
    std::vector<render::ClipRect> changed;
    std::vector<SDL_Rect> rects;
};

}  // namespace engine::sdl
