/*
 * Paints the engine's quads with SDL calls, in list order. DrawFrame colours the bars, fills and
 * clips to the canvas, then draws upright quads at once and gathers the others in a vertex batch
 * that lasts while texture and blending stay the same. The batch is flushed before anything else
 * is drawn, otherwise a later quad could end up beneath an earlier one. Textures sit in a map
 * keyed by bitmap address, and Upload creates or refills them. The SDL renderer is borrowed and
 * must outlive this object, whose textures belong to it.
 */
#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/backends/sdl/PngWriter.h"

namespace engine::sdl {

namespace {

// Drawn frames a texture may go unused before it is released.
constexpr long TEXTURE_IDLE_FRAMES = 180;

uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Fully transparent texels take the colour of an opaque neighbour, so linear filtering at an edge
// blends towards the edge's own colour instead of towards black.
std::vector<uint32_t> BleedEdges(const Bitmap& bitmap) {
    // Neighbours are read from the bitmap and written to this copy, so a filled texel is never a
    // source itself and the colour spreads by exactly one texel.
    std::vector<uint32_t> out = bitmap.pixels;
    const int w = bitmap.width, h = bitmap.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = bitmap.At(x, y);
            if ((p >> 24) != 0) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const uint32_t n = bitmap.At(nx, ny);
                    if ((n >> 24) != 0) {
                        // Only the colour is taken; alpha stays zero, so the texel remains
                        // invisible.
                        out[size_t(y) * size_t(w) + size_t(x)] = n & 0x00FFFFFFu;
                        // Ends both neighbour loops: the first visible neighbour, searched from
                        // the upper left, wins.
                        dy = dx = 2;
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Window* window_, SDL_Renderer* renderer_)
    : window(window_), renderer(renderer_) {
    RefreshViewport();
}

const char* SdlRenderer::Name() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "sdl";
}

SdlRenderer::~SdlRenderer() {
    for (auto& [bitmap, entry] : textures) SDL_DestroyTexture(entry.texture);
}

// SdlWindow calls this after SDL reports a reset of its targets or device. Dropping the entries as
// well as the textures makes the next lookup start from the bitmap's own pixels.
void SdlRenderer::ForgetTextures() {
    for (auto& [bitmap, entry] : textures) SDL_DestroyTexture(entry.texture);
    textures.clear();
    Invalidate();
}

void SdlRenderer::DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) {
    DrawFrame(frame, clear);
    SDL_RenderPresent(renderer);
    EvictUnused();
}

void SdlRenderer::DrawFrame(const std::vector<DrawQuad>& quads, Color clear) {
    // The last frame left its clip on the old canvas rectangle, which would cut off the canvas
    // fill below after a resize.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, ToByte(barColor.r), ToByte(barColor.g), ToByte(barColor.b), 255);
    SDL_RenderClear(renderer);
    float cx, cy, cw, ch;
    viewport.CanvasRect(cx, cy, cw, ch);
    // Whole pixels, so the canvas edge does not shimmer as the window is resized.
    const SDL_Rect canvas{int(std::floor(cx)), int(std::floor(cy)), int(std::ceil(cw)), int(std::ceil(ch))};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
    SDL_RenderFillRect(renderer, &canvas);
    // Quads that reach past the canvas must not paint over the bars.
    SDL_RenderSetClipRect(renderer, &canvas);

    const float scale = viewport.Scale();
    // Canvas coordinates start at the centre of the output with y upwards, pixels at the top left
    // with y downwards. In an 800 by 600 output at scale 2, the point (10, 20) lands on pixel
    // (420, 260).
    const float originX = float(viewport.pixelWidth) * 0.5f, originY = float(viewport.pixelHeight) * 0.5f;
    SDL_Texture* batchTexture = nullptr;
    bool batchBlend = true;
    for (const DrawQuad& q : quads) {
        if (q.color.a <= 0.0f) continue;
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        int texWidth = 0, texHeight = 0;
        if (q.bitmap) {
            CachedTexture* entry = TextureFor(*q.bitmap);
            // A bitmap without a usable texture loses only its own quad; the rest of the frame is
            // still drawn.
            if (!entry) continue;
            texture = entry->texture;
            opaque = entry->opaque;
            texWidth = entry->width;
            texHeight = entry->height;
        } else {
            opaque = true;
        }
        // Blending is left out only when neither the texture nor the tint lets anything show
        // through.
        const bool blend = !(opaque && q.color.a >= 1.0f);
        const SDL_Color color{ToByte(q.color.r), ToByte(q.color.g), ToByte(q.color.b), ToByte(q.color.a)};
        const Vec2* c = q.corners;
        // Upright rectangles are copied: exact filtering with no seam, and the software renderer's
        // fastest path. Turned or mirrored ones go through the triangle batch.
        if (c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x && c[0].x < c[1].x &&
            c[0].y < c[3].y) {
            // Quads waiting in the batch come earlier in the list, so they have to be painted
            // before this one.
            FlushBatch(batchTexture, batchBlend);
            batchTexture = nullptr;
            // Corner 3 is the top left, hence its y gives the upper edge. With originY 300, scale
            // 2, bottom -10 and top 30, the rectangle starts at 240 and is 80 high.
            const SDL_FRect dst{originX + c[0].x * scale, originY - c[3].y * scale, (c[1].x - c[0].x) * scale,
                                (c[3].y - c[0].y) * scale};
            const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
            if (!texture) {
                SDL_SetRenderDrawBlendMode(renderer, mode);
                SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
                SDL_RenderFillRectF(renderer, &dst);
                continue;
            }
            // Texture fractions become whole texels: on a width of 64, 0.25 to 0.75 gives sx 16
            // and a width of 32. A slice that rounds to nothing still gets one texel.
            const int sx = int(std::lround(q.uvMin.x * float(texWidth))),
                      sy = int(std::lround(q.uvMin.y * float(texHeight)));
            const SDL_Rect src{sx, sy, std::max(1, int(std::lround(q.uvMax.x * float(texWidth))) - sx),
                               std::max(1, int(std::lround(q.uvMax.y * float(texHeight))) - sy)};
            SDL_SetTextureBlendMode(texture, mode);
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyF(renderer, texture, &src, &dst);
            continue;
        }
        if (texture != batchTexture || blend != batchBlend) {
            FlushBatch(batchTexture, batchBlend);
            batchTexture = texture;
            batchBlend = blend;
        }
        // Corners bottom-left, bottom-right, top-right, top-left; v grows downwards.
        const SDL_FPoint uv[4] = {
            {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}};
        // Indices count from the first vertex of the whole batch: the second quad has base 4 and
        // adds 4, 5, 6 and 4, 6, 7.
        const int base = int(batchVertices.size());
        for (int i = 0; i < 4; ++i) {
            const SDL_FPoint p{originX + c[i].x * scale, originY - c[i].y * scale};
            batchVertices.push_back(SDL_Vertex{p, color, uv[i]});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) batchIndices.push_back(base + i);
    }
    // No later quad is left to trigger the flush of the last batch.
    FlushBatch(batchTexture, batchBlend);
}

void SdlRenderer::FlushBatch(SDL_Texture* texture, bool blend) {
    if (batchVertices.empty()) return;
    const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (texture) {
        SDL_SetTextureBlendMode(texture, mode);
        // Vertex colours tint the batch; the copy path's tint must not linger on the texture.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        // Without a texture, SDL_RenderGeometry takes its blend mode from the renderer.
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
    SDL_RenderGeometry(renderer, texture, batchVertices.data(), int(batchVertices.size()),
                       batchIndices.data(), int(batchIndices.size()));
    batchVertices.clear();
    batchIndices.clear();
}

// Returns null when the bitmap has no texture to draw with. The pointer leads into the map, so it
// must not be kept past an eviction or ForgetTextures.
SdlRenderer::CachedTexture* SdlRenderer::TextureFor(const Bitmap& bitmap) {
    CachedTexture* entry = render::CachedTextureFor(textures, bitmap, DrawnCount(),
                                                    [&](CachedTexture& e) { return Upload(e, bitmap); });
    return entry && entry->texture ? entry : nullptr;
}

bool SdlRenderer::Upload(CachedTexture& entry, const Bitmap& bitmap) {
    // An SDL texture cannot change size, so a resized bitmap needs a new one; otherwise the old
    // one is refilled.
    if (entry.texture && (entry.width != bitmap.width || entry.height != bitmap.height)) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    if (!entry.texture) {
        entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          bitmap.width, bitmap.height);
        if (!entry.texture) {
            log::Error(std::string("texture: ") + SDL_GetError());
            return false;
        }
    }
    // Worked out again at each upload, since new pixels may gain or lose transparency, and
    // DrawFrame chooses blending by it.
    entry.opaque =
        std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](uint32_t p) { return (p >> 24) == 255; });
    const std::vector<uint32_t> pixels = entry.opaque ? bitmap.pixels : BleedEdges(bitmap);
    SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), bitmap.width * 4);
    return true;
}

void SdlRenderer::EvictUnused() {
    // The map is searched only at every 60th count, so an idle texture can outlast the limit by
    // some frames.
    if (DrawnCount() % 60 != 0) return;
    render::EraseIdle(textures, DrawnCount(), TEXTURE_IDLE_FRAMES,
                      [](CachedTexture& entry) { SDL_DestroyTexture(entry.texture); });
}

bool SdlRenderer::SaveScreenshot(const std::string& path) {
    RefreshViewport();
    DrawFrame(LastFrame(), LastClear());
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, viewport.pixelWidth, viewport.pixelHeight, 24,
                                                       SDL_PIXELFORMAT_RGB24);
    bool ok = shot &&
              SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    // Presented only after the read-back, because the back buffer's contents are undefined once it
    // has been shown.
    SDL_RenderPresent(renderer);
    std::string error = ok ? "" : SDL_GetError();
    if (ok) ok = WritePng(shot, path, error);
    if (!ok) log::Error("screenshot: " + error);
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace engine::sdl
