#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FrameRenderer.h"

// The software rasteriser drawing into the page's canvas through a 2D context (putImageData):
// the way the game shows where WebGL2 cannot be had. A phone's canvas has several device pixels
// to a CSS pixel, more than the page's one thread of wasm draws in a frame's time while much of
// the screen moves (blocks flying off a cleared board, the screen shaking). Such a frame is drawn
// coarser, into a second canvas laid over the first that the browser scales up; once little moves
// the sharp picture is drawn behind it, a few stripes a frame, and shown when whole. A screen
// that changes little is drawn sharp at once.
namespace engine::web {

class CanvasRenderer : public render::FrameRenderer {
  public:
    // Null when the canvas gives no 2D context either.
    static std::unique_ptr<CanvasRenderer> Create(const char* canvasSelector);
    ~CanvasRenderer() override;

    // The sharp picture, made whole first.
    bool SaveScreenshot(const std::string& path) override;
    const char* Name() const override { return "cpu"; }
    void ForgetTextures() override;
    size_t CachedTextures() const override;
    size_t TextureBytes() const override;

  protected:
    void DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) override;
    void OutputSize(int& w, int& h) const override;
    void PointSize(int& w, int& h) const override;

  private:
    class Layer;  // a canvas and the rasteriser that draws it
    // What of a frame's changes the sharp layer draws: all of them; all if they are drawn in the
    // frame's time, else none; or as many as are.
    enum class Limit { All, AllOrNone, InTime };

    CanvasRenderer();
    void ShowCoarse(bool shown);
    // The sharp picture of the frame, as much of it as `limit` allows.
    void DrawSharp(const std::vector<DrawQuad>& frame, Color clear, Limit limit);
    // How many of the `changed` tiles the sharp layer may draw: its limit in the frame's time left.
    size_t SharpTiles(size_t changed) const;

    std::unique_ptr<Layer> sharp, coarse;
    bool coarseShown = false;
    int coarseFrames = 0;  // drawn since the coarse picture was shown
    // The sharp layer's drawing time a tile, from the frames that drew many; not known before the
    // first frame.
    double sharpMsPerTile = 0;
    Limit sharpLimit = Limit::All;
    double frameStart = 0;  // ms, of the frame being drawn
};

}  // namespace engine::web
