#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"
#include "engine/backends/sdl/Viewport.h"

// Draws the engine's quads into the page's canvas through WebGL2, as the desktop's software
// renderer draws them once a screen stands still: textures premultiplied, upright quads snapped to
// whole pixels and resampled (box-filtered along an axis that shrinks, bilinear along one that
// grows), turned ones sampled at the nearest texel, premultiplied "over" in draw order. The whole
// frame goes into one vertex buffer; a change of texture starts the next draw call. A frame like
// the last is not drawn again. The page makes it with Create and falls back to the software
// rasteriser where that gives nothing.
namespace engine::web {

class WebGlRenderer : public IRenderer {
  public:
    // Null when the canvas (a CSS selector, "#canvas") cannot give a WebGL2 context.
    static std::unique_ptr<WebGlRenderer> Create(const std::string& canvasSelector);
    ~WebGlRenderer() override;
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    void Render(const std::vector<DrawQuad>& quads, Color clear) override;
    // Redraws the last frame, reads it back and writes it as an RGB PNG.
    bool SaveScreenshot(const std::string& path) override;
    long FramesDrawn() const override { return framesDrawn; }

    // The last frame drawn again and read back: RGB rows from the top, false when there is none.
    bool ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height);
    // The next Render draws even if nothing changed (the canvas was resized).
    void Invalidate() { dirty = true; }
    // The canvas placement for the canvas element's current backing size and CSS size.
    const sdl::Viewport& RefreshViewport();
    const sdl::Viewport& CurrentViewport() const { return viewport; }
    size_t CachedTextures() const { return textures.size(); }
    // Draw calls the last frame took (a change of texture breaks a batch).
    int LastDrawCalls() const { return lastDrawCalls; }
    // False while the browser has taken the context away (it is made again when given back).
    bool HasContext() const { return !contextLost; }

    // Quads drawn over the canvas (the host's toasts), in canvas units.
    std::function<void(std::vector<DrawQuad>&)> overlay;
    // The bars beside or above the canvas when the page's shape differs from it.
    Color barColor = Color::Hex(0x1E140D);
    // Runs once, right after the first frame with something drawn in it.
    std::function<void()> onFirstFrame;

  private:
    struct CachedTexture {
        unsigned texture = 0;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
        uint64_t hash = 0;
        long lastUsed = 0;
    };
    struct Vertex {
        float x, y;          // drawable pixels, y down
        float u, v;          // texels
        float r, g, b, a;    // premultiplied tint
        float mode, sx, sy;  // how to sample; texels per pixel across and down
    };

    WebGlRenderer(std::string selector, intptr_t context);
    bool MakeObjects();
    void DropObjects();
    void DrawFrame(const std::vector<DrawQuad>& frame, Color clear);
    void AddQuad(const DrawQuad& quad, const CachedTexture* texture);
    CachedTexture* TextureFor(const Bitmap& bitmap);
    void Upload(CachedTexture& entry, const Bitmap& bitmap);
    void EvictUnused();
    bool SameAsLastFrame(const std::vector<DrawQuad>& quads) const;
    static int OnContextLost(int type, const void* event, void* self);
    static int OnContextRestored(int type, const void* event, void* self);

    std::string selector;
    intptr_t context = 0;
    bool contextLost = false;
    unsigned program = 0, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, blank = 0;
    int viewportLocation = -1;
    size_t vertexCapacity = 0;
    sdl::Viewport viewport;
    std::unordered_map<const Bitmap*, CachedTexture> textures;
    std::vector<Vertex> vertices;
    int drawCalls = 0, lastDrawCalls = 0;

    // What the last frame drew, to skip one like it.
    struct QuadKey {
        uint32_t version;
        DrawQuad quad;
    };
    std::vector<DrawQuad> frame, lastFrame;
    std::vector<QuadKey> lastKeys;
    Color lastClear;
    int lastPixelWidth = 0, lastPixelHeight = 0;
    bool dirty = true;
    bool sceneShown = false;
    long framesDrawn = 0;
};

}  // namespace engine::web
