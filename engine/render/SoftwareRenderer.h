#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameRenderer.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/TextureCache.h"

// Draws the engine's quads on the CPU straight into a framebuffer the backend hands it (the desktop
// window's surface, the page's canvas): the path without a GPU (offscreen, virtual displays, tests,
// a browser without WebGL2), where SDL's own software renderer is several times slower.
// Textures that sit still at one size are resampled once to it and then copied one to one (large
// grown ones are sampled so as they are drawn, without a copy, but for the screen's background
// where the backend has the memory); what later opaque quads cover is not drawn; the frame is
// split into stripes that a few threads take one at a time, and each stripe into tiles: a tile
// whose quads are all as last frame keeps its pixels, the changed ones are drawn clipped to
// themselves. The same input gives the same pixels.
namespace engine::render {

class SoftwareRenderer : public FrameRenderer {
  public:
    SoftwareRenderer();
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void ForgetTextures() override;
    size_t CachedTextures() const override { return textures.size(); }
    size_t ScaledTextures() const { return scaled.size(); }
    size_t TextureBytes() const override;
    const char* Name() const override { return "cpu"; }
    // Of the last frame drawn: the tiles drawn again, and all of them.
    size_t TilesDrawn() const { return size_t(std::count(changedTiles.begin(), changedTiles.end(), 1)); }
    size_t Tiles() const { return changedTiles.size(); }
    // Changed tiles the last frame left undrawn (see TilesToDraw): none once the picture is whole.
    size_t TilesPending() const { return tilesPending; }

  protected:
    void DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) final;
    // The pixels to draw this frame into, laid out as 0xAARRGGBB words, the output's size; no
    // pixels when there are none (logged by the backend). They must hold the last frame drawn
    // unless their address changed.
    virtual Framebuffer BeginFrame() = 0;
    // Shows what was drawn into the framebuffer BeginFrame gave.
    virtual void EndFrame() = 0;
    // For EndFrame: rectangles, apart and top to bottom, that hold every pixel this frame changed
    // (none when none did: a frame that only looked different). Changed parts of one stripe
    // `join` columns apart or closer come as one, for a backend whose every rectangle has its cost.
    void ChangedRects(std::vector<ClipRect>& rects, int join = 0);
    // A tile, the grain of what is kept and told changed: a stripe's rows by a band of columns.
    static constexpr int STRIPE_ROWS = 32, TILE_COLUMNS = 64;
    // A large grown picture (a screen's background) whose copy takes fewer bytes than this is kept
    // resampled, one at a time, and copied one to one each frame (several times quicker than
    // sampling it again) rather than sampled as drawn; the copies' budget grows by as much. A
    // backend with memory to spare (the desktop) raises it.
    void KeepGrownCopiesUnder(size_t bytes);
    // For a backend that would rather show something else than be late (the page): with
    // drawsInPart, told how many tiles changed this frame, before any is drawn, it says how many
    // may be (whole stripes, so a few more or fewer, but one stripe at least unless none may be).
    // The rest are left for the next frames, which are drawn even if nothing moves, the stripes
    // taken in turn so that each is drawn in the end.
    virtual size_t TilesToDraw(size_t changed) { return changed; }
    bool drawsInPart = false;
    // Pixels of resampled copies made in one frame (a dozen board cells unless set), unless the
    // first alone is more: a backend with less time a frame than the desktop makes fewer at once.
    void ResampleAtMostPerFrame(size_t pixels) { resampledPixelsPerFrame = pixels; }

  private:
    struct CachedTexture : TextureStamp {
        Texture texture;
    };
    // A bitmap region at a destination size.
    using ScaleKey = std::tuple<const Bitmap*, uint32_t, int, int, int, int, int, int>;
    struct ScaledTexture {
        Texture texture;
        long lastUsed = 0;
    };
    struct StretchedTexture {
        Stretch stretch;
        long lastUsed = 0;
    };
    struct Job {
        PixelQuad quad;
        const Texture* texture = nullptr;  // null: flat colour
        const Texture* scaled = nullptr;
        const Stretch* stretch = nullptr;  // or how to sample it so as it is drawn
        // Where this job is certainly opaque (Rasterizer::OpaqueCore), and the rows and columns
        // that holds; what it covers of the jobs before it is not drawn (a block over its shadow,
        // over the board, over the blocks flying under it).
        PixelQuad core;
        bool hasCore = false;
        int coreTop = 0, coreBottom = 0, coreLeft = 0, coreRight = 0;
        // The later jobs whose cores overlap this one: coverers[coversFrom, + coversCount).
        size_t coversFrom = 0, coversCount = 0;
        int left = 0, right = 0;  // the columns it may touch
        // An upright quad, its whole pixels; solid: opaque wherever its rows' opaque runs are,
        // so it can hide what lies under it.
        bool upright = false, solid = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uint64_t hash = 0;        // what it draws, for telling whether a stripe changed
        int top = 0, bottom = 0;  // the rows it may touch
    };

    void Prepare(const std::vector<DrawQuad>& frame, Color clear);
    // Makes the resampled copies Prepare asked for and what the stripes need to know of them.
    void Finish();
    const Texture* TextureFor(const Bitmap& bitmap);
    // The texture resampled to the quad's size, or how to sample it so (`stretch`); null when
    // neither (drawn texel by texel).
    const Texture* ScaledFor(const DrawQuad& quad, const PixelQuad& pixels, const Texture& texture,
                             const Stretch*& stretch);
    // Runs work(0) to work(count - 1) on this thread and the workers, and waits for all of them.
    void RunItems(int count, std::function<void(int)> work);
    // Runs items until none is left to take.
    void TakeItems();
    // The stripe's quads that may touch it, and (into frameHashes) its tiles' hashes when asked.
    void CollectStripe(int stripe, std::vector<const Job*>& touching, bool hash);
    // Draws the stripe's changed tiles (`hashed`: frameHashes holds its tiles' hashes already).
    void DrawStripe(int stripe, bool hashed);
    // The frame's stripes drawn, or as many of them as TilesToDraw allows.
    void DrawStripes();
    // The stripe's quads `touching`, drawn within `clip` (the bars too, outside the canvas).
    void DrawPart(const std::vector<const Job*>& touching, const ClipRect& clip);
    // A solid quad's columns [x0, x1) opaque in all its rows [y0, y1) of a stripe; `at`: its place
    // among the stripe's quads.
    struct Solid {
        size_t at;
        int y0, y1, x0, x1;
    };
    // What the solids after the large upright quad at `index` hide of it.
    static void CoverOf(const std::vector<const Job*>& touching, const std::vector<Solid>& solids,
                        size_t index, const ClipRect& clip, Cover& cover);
    void EvictUnused();
    void Worker();

    std::unordered_map<const Bitmap*, CachedTexture> textures;
    std::map<ScaleKey, ScaledTexture> scaled;
    std::map<ScaleKey, StretchedTexture> stretched;
    size_t scaledBytes = 0, grownCopyBytes;
    // What the resampled copies may take: a screen's worth, and a grown copy's room on top.
    size_t ScaledBudget() const;
    // The large grown picture that may be kept as a copy (last frame's largest), and this frame's.
    std::optional<ScaleKey> grownChosen, largestGrown;
    size_t largestGrownBytes = 0;
    // The last screen's grown copy, whose memory the next one's takes (already paged in), and when
    // it was let go.
    std::vector<uint32_t> spareGrown;
    long spareSince = 0;
    size_t resampledPixels = 0;  // asked for this frame
    size_t resampledPixelsPerFrame;
    // A copy Prepare asked for, made by the threads in Finish.
    struct Resample {
        const Texture* from;
        Texture* into;
        int sx, sy, sw, sh, w, h;
        std::vector<uint32_t> storage;  // pixels to reuse
    };
    std::vector<Resample> resamples;
    // The sizes drawn last frame (sorted) and this one: vectors, which keep their room.
    std::vector<ScaleKey> seenLastFrame, seenThisFrame;
    bool SeenLastFrame(const ScaleKey& key) const {
        return std::binary_search(seenLastFrame.begin(), seenLastFrame.end(), key);
    }
    std::vector<Job> jobs;
    std::vector<uint32_t> coverers, cored;
    uint32_t barPixel = 0, clearPixel = 0;
    ClipRect canvasClip;
    bool coveredByFirst = false;
    // What each tile showed when last drawn, row by row of tiles (a stripe): a tile whose quads
    // are all as they were keeps its pixels from the last frame. Each stripe's tiles are only
    // touched by the thread that draws it.
    std::vector<uint64_t> tileHashes;
    std::vector<uint8_t> changedTiles;  // drawn this frame, one flag a tile
    // This frame's hash of each tile, and its stripes' changes and the stripes drawn; a part of a
    // frame starts at the stripe the last one stopped at.
    std::vector<uint64_t> frameHashes;
    std::vector<size_t> stripeChanges;  // the changed tiles of each
    std::vector<int> stripeOrder;
    int nextStripe = 0;
    size_t tilesPending = 0;
    int stripes = 0, tileColumns = 0;
    // ChangedRects' own, kept from frame to frame.
    std::vector<std::pair<int, int>> runs;
    std::vector<size_t> openRects, nextOpen;
    const void* lastSurfacePixels = nullptr;
    bool redrawAll = true;
    Framebuffer target;

    // The calling thread and the workers take the items (resampled copies, then the frame's
    // stripes, top to bottom) in turn: one that wakes late (a busy machine) finds fewer left, and
    // the frame never waits for its share.
    int threads = 1;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void(int)> item;                    // set while items are left
    int nextItem = 0, itemCount = 0, itemsLeft = 0;  // guarded by the mutex
    bool stopping = false;
};

}  // namespace engine::render
