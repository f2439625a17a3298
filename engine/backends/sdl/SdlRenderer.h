#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameRenderer.h"
#include "engine/render/TextureCache.h"

// Draws the engine's quads through SDL_Renderer (the GPU where there is one): upright rectangles
// as copies, turned ones with SDL_RenderGeometry. One texture per bitmap, refreshed when its
// version moves.
namespace engine::sdl {

class SdlRenderer : public render::FrameRenderer {
  public:
    SdlRenderer(SDL_Window* window, SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Redraws the last frame, reads it back and writes it as PNG (before presenting, as SDL needs).
    bool SaveScreenshot(const std::string& path) override;
    void ForgetTextures() override;
    size_t CachedTextures() const override { return textures.size(); }
    const char* Name() const override;

  protected:
    void DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) override;
    void OutputSize(int& w, int& h) const override { SDL_GetRendererOutputSize(renderer, &w, &h); }
    void PointSize(int& w, int& h) const override { SDL_GetWindowSize(window, &w, &h); }

  private:
    struct CachedTexture : render::TextureStamp {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };

    void DrawFrame(const std::vector<DrawQuad>& frame, Color clear);
    CachedTexture* TextureFor(const Bitmap& bitmap);
    bool Upload(CachedTexture& entry, const Bitmap& bitmap);
    void EvictUnused();
    void FlushBatch(SDL_Texture* texture, bool blend);

    SDL_Window* window;
    SDL_Renderer* renderer;
    std::unordered_map<const Bitmap*, CachedTexture> textures;
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
};

}  // namespace engine::sdl
