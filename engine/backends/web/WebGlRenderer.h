#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameRenderer.h"
#include "engine/render/TextureCache.h"

// Draws the engine's quads into the page's canvas through WebGL2, as the software renderer draws
// them once a screen stands still: textures premultiplied, upright quads snapped to whole pixels
// and resampled (box-filtered along an axis that shrinks, bilinear along one that grows), turned
// ones sampled at the nearest texel, premultiplied "over" in draw order. The whole frame goes into
// one vertex buffer; a change of texture (or to the box filter's program) starts the next draw
// call. The page makes it with Create and falls back to the software rasteriser where that gives
// nothing.
namespace engine::web {

class WebGlRenderer : public render::FrameRenderer {
  public:
    // Null when the canvas (a CSS selector, "#canvas") cannot give a WebGL2 context, and, unless
    // evenInSoftware, when the browser's WebGL2 runs without a GPU (SwiftShader, llvmpipe): the
    // software rasteriser is several times faster than that. The browser is asked on a canvas of
    // its own first, so a refused canvas can still give the rasteriser a 2D context.
    static std::unique_ptr<WebGlRenderer> Create(const char* canvasSelector, bool evenInSoftware = false);
    ~WebGlRenderer() override;
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    // Redraws the last frame, reads it back and writes it as an RGB PNG.
    bool SaveScreenshot(const std::string& path) override;
    // The last frame drawn again and read back: RGB rows from the top, false when there is none.
    bool ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height);
    void ForgetTextures() override;
    size_t CachedTextures() const override { return textures.size(); }
    size_t TextureBytes() const override;
    const char* Name() const override { return "webgl2"; }
    // Draw calls the last frame took (a change of texture breaks a batch).
    int LastDrawCalls() const { return drawCalls; }
    // False while the browser has taken the context away (it is made again when given back).
    bool HasContext() const { return !contextLost; }

  protected:
    void DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) override;
    void OutputSize(int& w, int& h) const override;
    void PointSize(int& w, int& h) const override;

  private:
    struct CachedTexture : render::TextureStamp {
        unsigned texture = 0;
        // The texels not clear (the rest are): what the next picture at this size must cover.
        int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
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
    bool Upload(CachedTexture& entry, const Bitmap& bitmap);
    void EvictUnused();
    static int OnContextLost(int type, const void* event, void* self);
    static int OnContextRestored(int type, const void* event, void* self);

    std::string selector;
    intptr_t context = 0;
    bool contextLost = false;
    // Two programs, so that no fragment shader branches on the sampling: DIRECT for a flat colour,
    // the nearest texel or bilinear, RESAMPLE for the box filter of a shrinking picture.
    enum { DIRECT = 0, RESAMPLE = 1 };
    unsigned programs[2] = {0, 0};
    int viewportLocations[2] = {-1, -1};
    unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, blank = 0;
    size_t vertexCapacity = 0;
    // Asked once: a query on the GL while drawing may wait for the GPU.
    int largestTexture = 0;
    std::unordered_map<const Bitmap*, CachedTexture> textures;
    std::vector<Vertex> vertices;
    std::vector<Vertex> uploaded;  // the vertex buffer's content, from its start
    struct Batch {
        unsigned texture;
        int program;
        size_t first, count;  // vertices
    };
    std::vector<Batch> batches;
    std::vector<uint32_t> staging;  // premultiplied texels on their way up
    int drawCalls = 0;
};

}  // namespace engine::web
