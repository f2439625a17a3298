#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/SoftwareRenderer.h"

// The software rasteriser drawing into the page's canvas through a 2D context (putImageData):
// the way the game shows where WebGL2 cannot be had.
namespace engine::web {

class CanvasRenderer : public render::SoftwareRenderer {
  public:
    // False when the canvas gives no 2D context either.
    static std::unique_ptr<CanvasRenderer> Create(const char* canvasSelector);

    bool SaveScreenshot(const std::string& path) override;
    const char* Name() const override { return "cpu"; }

  protected:
    render::Framebuffer BeginFrame() override;
    void EndFrame() override;
    void OutputSize(int& w, int& h) const override;
    void PointSize(int& w, int& h) const override;

  private:
    CanvasRenderer() = default;

    std::vector<uint32_t> pixels;   // 0xAARRGGBB, what the rasteriser draws
    std::vector<uint32_t> staging;  // a band of it as RGBA bytes, what the canvas takes
    std::vector<render::ClipRect> rects;  // what changed this frame
    int width = 0, height = 0;
};

}  // namespace engine::web
