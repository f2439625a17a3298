#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Platform.h"
#include "engine/backends/sdl/Viewport.h"

// Draws the engine's quads with SDL_RenderGeometry into the window, the canvas letterboxed in it.
// The frame loop calls Render once a frame; a frame identical to the last one is not drawn again,
// so an idle screen costs almost nothing. One texture per bitmap, refreshed when its version moves.
namespace engine::sdl {

class SdlRenderer : public IRenderer {
public:
    SdlRenderer(SDL_Window* window, SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void Render(const std::vector<DrawQuad>& quads, Color clear) override;
    // Redraws the last frame, reads it back and writes it as PNG (before presenting, as SDL needs).
    bool SaveScreenshot(const std::string& path) override;
    long FramesDrawn() const override { return framesDrawn; }

    // The next Render draws even if nothing changed (window exposed, resized, moved to a screen).
    void Invalidate() { dirty = true; }
    // Drops every texture (the device lost them); they are made again as bitmaps are drawn.
    void ForgetTextures();
    // The canvas placement for the window's current size; refreshed by Render and by this call.
    const Viewport& RefreshViewport();
    const Viewport& CurrentViewport() const { return viewport; }
    // Quads drawn over the canvas (the host's toasts), in canvas units.
    std::function<void(std::vector<DrawQuad>&)> overlay;
    // The bars beside or above the canvas when the window's shape differs from it.
    Color barColor = Color::Hex(0x1E140D);
    size_t CachedTextures() const { return textures.size(); }
    long FramesSubmitted() const { return framesSubmitted; }
    // Milliseconds the last drawn frame took (drawing and presenting), and the worst since asked.
    double LastDrawMilliseconds() const { return lastDrawMilliseconds; }
    double TakeWorstDrawMilliseconds();
    // Runs once, right after the first frame reaches the screen.
    std::function<void()> onFirstFrame;

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
        uint64_t hash = 0;
        bool opaque = false;
        long lastUsed = 0;
    };
    // What makes two frames look alike: quads by bitmap identity and version, geometry and colour.
    struct QuadKey {
        const Bitmap* bitmap;
        uint32_t version;
        DrawQuad quad;
        bool operator==(const QuadKey& o) const;
    };

    bool SameAsLastFrame(const std::vector<DrawQuad>& frame) const;
    void DrawFrame(const std::vector<DrawQuad>& frame, Color clear);
    CachedTexture* TextureFor(const Bitmap& bitmap);
    void Upload(CachedTexture& entry, const Bitmap& bitmap);
    void EvictUnused();
    void FlushBatch(SDL_Texture* texture, bool blend);

    SDL_Window* window;
    SDL_Renderer* renderer;
    Viewport viewport;
    std::unordered_map<const Bitmap*, CachedTexture> textures;
    std::vector<DrawQuad> frame;      // this frame's quads plus the overlay
    std::vector<DrawQuad> lastFrame;  // kept for the screenshot's redraw
    std::vector<QuadKey> lastKeys;
    Color lastClear;
    int lastPixelWidth = 0, lastPixelHeight = 0;
    bool dirty = true;
    long framesDrawn = 0;
    long framesSubmitted = 0;
    double lastDrawMilliseconds = 0;
    double worstDrawMilliseconds = 0;
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
};

}  // namespace engine::sdl
