#pragma once

#include <functional>
#include <vector>

#include "engine/Platform.h"
#include "engine/render/Viewport.h"

// What every way of drawing into a window or a page shares: the canvas letterboxed in it, the
// overlay, and skipping a frame identical to the last one, so an idle screen costs almost nothing.
// The desktop draws through SDL_Renderer (the GPU) or rasterises on the CPU (SoftwareRenderer);
// the browser through WebGL2 or the same rasteriser.
namespace engine::render {

class FrameRenderer : public IRenderer {
  public:
    FrameRenderer() = default;

    void Render(const std::vector<DrawQuad>& quads, Color clear) final;
    long FramesDrawn() const final { return framesDrawn; }

    // The next Render draws even if nothing changed (window exposed, resized, moved to a screen).
    void Invalidate() { dirty = redrawAll = true; }
    // Drops every texture (the device lost them); they are made again as bitmaps are drawn.
    virtual void ForgetTextures() = 0;
    // The canvas placement for the window's current size.
    const Viewport& RefreshViewport();
    const Viewport& CurrentViewport() const { return viewport; }
    // The screen's safe-area insets in points (zero on the desktop): the canvas is fitted clear
    // of them.
    void SetSafeArea(float top, float right, float bottom, float left);
    virtual size_t CachedTextures() const = 0;
    // Bytes of pixels this renderer holds besides the engine's bitmaps (0 where unknown).
    virtual size_t TextureBytes() const { return 0; }
    virtual const char* Name() const = 0;

    // Quads drawn over the canvas (the host's toasts), in canvas units.
    std::function<void(std::vector<DrawQuad>&)> overlay;
    // The bars beside or above the canvas when the window's shape differs from it.
    Color barColor = Color::Hex(0x1E140D);
    // Runs once, right after the first frame with something drawn in it reaches the screen.
    std::function<void()> onFirstFrame;
    // Milliseconds the last drawn frame took (drawing and presenting), and the worst since asked.
    double LastDrawMilliseconds() const { return lastDrawMilliseconds; }
    double TakeWorstDrawMilliseconds();

  protected:
    // Draws and presents one frame; `frame` holds the quads and the overlay.
    virtual void DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) = 0;
    // Drawable size in pixels.
    virtual void OutputSize(int& w, int& h) const = 0;
    // Window size in points (what pointer events report; CSS pixels in a page).
    virtual void PointSize(int& w, int& h) const = 0;
    // The quads of the last frame drawn (valid until the next Render), and its clear colour.
    const std::vector<DrawQuad>& LastFrame() const { return lastFrame; }
    Color LastClear() const { return lastClear; }
    // Draws the next frame even if it is like this one (a picture will look better then).
    void RequestRedraw() { refine = true; }
    // Whether this frame must repaint every pixel (the window was exposed or resized).
    bool RedrawAll() const { return redrawAll; }
    // Frames drawn so far: textures unused for a while are released by this count.
    long DrawnCount() const { return framesDrawn; }

    Viewport viewport;

  private:
    struct QuadKey {
        const Bitmap* bitmap;
        uint32_t version;
        DrawQuad quad;
        bool operator==(const QuadKey& o) const;
    };
    bool SameAsLastFrame(const std::vector<DrawQuad>& quads) const;

    std::vector<DrawQuad> frame;
    std::vector<DrawQuad> lastFrame;
    std::vector<QuadKey> lastKeys;
    Color lastClear;
    int lastPixelWidth = 0, lastPixelHeight = 0;
    bool dirty = true;
    bool redrawAll = true;
    bool refine = false;
    long framesDrawn = 0;
    float safeX = 0, safeY = 0;  // points
    bool sceneShown = false;
    double lastDrawMilliseconds = 0;
    double worstDrawMilliseconds = 0;
};

}  // namespace engine::render
