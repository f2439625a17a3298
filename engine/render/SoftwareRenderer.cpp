#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Parallel.h"

namespace engine::render {

namespace {

// Drawn frames a texture may go unused before it is let go: the last screen's pictures should
// not stay while the next one plays (making one again is quick).
constexpr long TEXTURE_IDLE_FRAMES = 60;
// Resampled copies kept at once: a screen's worth; the rest are made again when they come back.
constexpr size_t SCALED_BUDGET_BYTES = 24u << 20;
// Grown pictures this large are sampled as they are drawn instead of kept as a copy, unless the
// backend says otherwise (a screen background at three times its size would take eight megabytes).
constexpr size_t STRETCH_BYTES = 2u << 20;
// Pixels of resampled copies made in one frame (a dozen board cells), unless the first alone is more.
constexpr size_t RESAMPLED_PIXELS_PER_FRAME = 96u << 10;
constexpr int MAX_THREADS = 8;
// Narrower solids are not worth cutting a large quad's rows for.
constexpr int MIN_SOLID_WIDTH = 16;

uint32_t Argb(Color c) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

uint64_t Mix(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// One job's hash into a tile's: a word at a time, since every tile a large quad crosses takes it.
uint64_t MixWord(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Rasterizer::Fill, which wants a rectangle that is not empty.
void FillPart(Framebuffer& fb, const ClipRect& r, uint32_t argb) {
    if (r.x1 > r.x0 && r.y1 > r.y0) Rasterizer::Fill(fb, r, argb);
}

}  // namespace

SoftwareRenderer::SoftwareRenderer() : grownCopyBytes(STRETCH_BYTES), resampledPixelsPerFrame(RESAMPLED_PIXELS_PER_FRAME) {
    // Half the cores leave the rest to the game and the system, but two of two: the game waits for
    // the frame anyway.
    const int cores = HardwareThreads();
    threads = std::clamp(std::max(std::min(cores, 2), cores / 2), 1, MAX_THREADS);
    // TIMBERFIT_RENDER_THREADS fixes the count (benchmarks compare one thread with several).
    if (const char* forced = std::getenv("TIMBERFIT_RENDER_THREADS"))
        threads = std::clamp(std::atoi(forced), 1, 16);
    if (!THREADS) threads = 1;
    for (int i = 1; i < threads; ++i) workers.emplace_back([this] { Worker(); });
}

SoftwareRenderer::~SoftwareRenderer() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& w : workers) w.join();
}

void SoftwareRenderer::KeepGrownCopiesUnder(size_t bytes) { grownCopyBytes = std::max(bytes, STRETCH_BYTES); }

size_t SoftwareRenderer::ScaledBudget() const {
    return SCALED_BUDGET_BYTES + (grownCopyBytes - STRETCH_BYTES);
}

size_t SoftwareRenderer::TextureBytes() const {
    size_t bytes = scaledBytes + spareGrown.capacity() * 4;
    for (const auto& [bitmap, entry] : textures) bytes += (entry.texture.pixels.size() + entry.texture.marked.size()) * 4;
    return bytes;
}

void SoftwareRenderer::ForgetTextures() {
    textures.clear();
    scaled.clear();
    spareGrown = {};
    stretched.clear();
    scaledBytes = 0;
    std::fill(tileHashes.begin(), tileHashes.end(), 0);
    Invalidate();
}

const Texture* SoftwareRenderer::TextureFor(const Bitmap& bitmap) {
    CachedTexture* entry = CachedTextureFor(textures, bitmap, DrawnCount(), [&](CachedTexture& e) {
        e.texture = Texture::FromBitmap(bitmap);
        return true;
    });
    return entry ? &entry->texture : nullptr;
}

const Texture* SoftwareRenderer::ScaledFor(const DrawQuad& quad, const PixelQuad& pixels,
                                           const Texture& texture, const Stretch*& stretch) {
    stretch = nullptr;
    int x0, y0, x1, y1;
    if (!Rasterizer::Upright(pixels, x0, y0, x1, y1) || x1 <= x0 || y1 <= y0) return nullptr;
    const int sx = int(std::lround(quad.uvMin.x * float(texture.width)));
    const int sy = int(std::lround(quad.uvMin.y * float(texture.height)));
    const int sw = int(std::lround(quad.uvMax.x * float(texture.width))) - sx;
    const int sh = int(std::lround(quad.uvMax.y * float(texture.height))) - sy;
    if (sw == x1 - x0 && sh == y1 - y0 && sx == 0 && sy == 0 && sw == texture.width && sh == texture.height)
        return &texture;  // already one to one
    if (sw <= 0 || sh <= 0) return nullptr;
    const ScaleKey key{quad.bitmap, quad.bitmap->version, sx, sy, sw, sh, x1 - x0, y1 - y0};
    const size_t bytes = size_t(x1 - x0) * size_t(y1 - y0) * 4;
    // Past STRETCH_BYTES the largest grown picture of the last frame (the screen's background) may
    // be kept as a copy, if the backend allows one that large; the rest are sampled as they are
    // drawn. The copy is a screen's worth, a few milliseconds: it is made alone among a frame's
    // copies, once the screen has settled (the last frame drew an eighth of it at most: a small
    // animation), not while it comes in or much of it moves, which should not wait for it.
    const bool large = bytes >= STRETCH_BYTES && sw < x1 - x0 && sh < y1 - y0;
    if (large && bytes > largestGrownBytes) largestGrownBytes = bytes, largestGrown = key;
    bool copied = large && bytes < grownCopyBytes && grownChosen == key;
    if (copied && scaled.count(key) == 0 && (resampledPixels > 0 || TilesDrawn() * 8 > Tiles())) {
        copied = false;
        RequestRedraw();
    }
    const bool grows = large && !copied;
    if (grows && stretched.count(key) == 0 && !SeenLastFrame(key)) {
        // As for a copy: the first frame of a size is drawn texel by texel (the first frame of all
        // goes up sooner), the next one finely.
        seenThisFrame.push_back(key);
        RequestRedraw();
        return nullptr;
    }
    if (grows) {
        // A large picture grown (a screen background): sampled as it is drawn, not copied.
        auto [it, created] = stretched.try_emplace(key);
        if (created && !Stretch::Of(texture, sx, sy, sw, sh, x1 - x0, y1 - y0, it->second.stretch)) {
            stretched.erase(it);
            return nullptr;
        }
        it->second.lastUsed = DrawnCount() + 1;
        stretch = &it->second.stretch;
        return nullptr;
    }
    seenThisFrame.push_back(key);
    if (auto it = scaled.find(key); it != scaled.end()) {
        it->second.lastUsed = DrawnCount() + 1;
        return &it->second.texture;
    }
    // Resampled once it has stood still for a frame; a size that changes every frame (a growing
    // or shrinking piece) is sampled directly instead. A screen that then stands still is drawn
    // once more, with the finer picture.
    if (!SeenLastFrame(key) && !copied) {  // (the background was drawn last frame, sampled)
        RequestRedraw();
        return nullptr;
    }
    if (bytes > ScaledBudget()) return nullptr;
    // A few copies a frame, made before any stripe is drawn: when many pictures settle at once
    // (blocks landing, a screen coming in) the rest are drawn texel by texel once more.
    if (resampledPixels > 0 && resampledPixels + bytes / 4 > resampledPixelsPerFrame) {
        RequestRedraw();
        return nullptr;
    }
    resampledPixels += bytes / 4;
    // Least recently used first, never one this frame already draws.
    while (scaledBytes + bytes > ScaledBudget()) {
        auto oldest = scaled.end();
        for (auto it = scaled.begin(); it != scaled.end(); ++it) {
            if (it->second.lastUsed <= DrawnCount() &&
                (oldest == scaled.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        }
        if (oldest == scaled.end()) return nullptr;
        scaledBytes -= oldest->second.texture.pixels.size() * 4;
        scaled.erase(oldest);
    }
    // Made by all the threads together before the stripes are drawn.
    ScaledTexture& entry = scaled[key];
    resamples.push_back({&texture, &entry.texture, sx, sy, sw, sh, x1 - x0, y1 - y0, {}});
    entry.lastUsed = DrawnCount() + 1;
    scaledBytes += bytes;
    return &entry.texture;
}

void SoftwareRenderer::Prepare(const std::vector<DrawQuad>& frame, Color clear) {
    barPixel = Argb(barColor);
    clearPixel = Argb(clear);
    float cx, cy, cw, ch;
    viewport.CanvasRect(cx, cy, cw, ch);
    canvasClip = {std::max(0, int(std::floor(cx))), std::max(0, int(std::floor(cy))),
                  std::min(target.width, int(std::ceil(cx + cw))),
                  std::min(target.height, int(std::ceil(cy + ch)))};
    const float scale = viewport.Scale();
    const float originX = float(viewport.pixelWidth) * 0.5f, originY = float(viewport.pixelHeight) * 0.5f;
    jobs.clear();
    resampledPixels = 0;
    for (const DrawQuad& q : frame) {
        if (q.color.a <= 0.0f) continue;
        Job job;
        for (int i = 0; i < 4; ++i) {
            job.quad.x[i] = originX + q.corners[i].x * scale;
            job.quad.y[i] = originY - q.corners[i].y * scale;
        }
        job.quad.uvMin = q.uvMin;
        job.quad.uvMax = q.uvMax;
        job.quad.color = q.color;
        if (q.bitmap) {
            job.texture = TextureFor(*q.bitmap);
            if (!job.texture) continue;
            job.scaled = ScaledFor(q, job.quad, *job.texture, job.stretch);
        }
        job.upright = Rasterizer::Upright(job.quad, job.x0, job.y0, job.x1, job.y1);
        // An upright fill or one-to-one copy lands on whole pixels: what it draws is its whole-pixel
        // box, not where in a pixel its corners lie (a screen shaking by less than a pixel).
        const int w = job.x1 - job.x0, h = job.y1 - job.y0;
        const bool whole = job.upright && (!job.texture || (job.scaled && job.scaled->width == w && job.scaled->height == h) ||
                                           (job.stretch && job.stretch->width == w && job.stretch->height == h));
        const uint32_t version = q.bitmap ? q.bitmap->version : 0;
        uint64_t hash = 1469598103934665603ull;
        hash = Mix(hash, &q.bitmap, sizeof q.bitmap);
        hash = Mix(hash, &version, sizeof version);
        if (whole) {
            const int box[4] = {job.x0, job.y0, job.x1, job.y1};
            hash = Mix(hash, box, sizeof box);
            hash = Mix(hash, &job.quad.uvMin, sizeof job.quad.uvMin);
            hash = Mix(hash, &job.quad.uvMax, sizeof job.quad.uvMax);
            hash = Mix(hash, &job.quad.color, sizeof job.quad.color);
        } else {
            hash = Mix(hash, &job.quad, sizeof job.quad);
        }
        hash = Mix(hash, &job.scaled, sizeof job.scaled);
        hash = Mix(hash, &job.stretch, sizeof job.stretch);
        job.hash = hash;
        if (job.upright) {  // drawn within its whole pixels
            job.top = job.y0;
            job.bottom = job.y1;
            job.left = job.x0;
            job.right = job.x1;
        } else {
            const float* x = job.quad.x;
            const float* y = job.quad.y;
            job.top = int(std::floor(std::min({y[0], y[1], y[2], y[3]}))) - 1;
            job.bottom = int(std::ceil(std::max({y[0], y[1], y[2], y[3]}))) + 1;
            job.left = int(std::floor(std::min({x[0], x[1], x[2], x[3]}))) - 1;
            job.right = int(std::ceil(std::max({x[0], x[1], x[2], x[3]}))) + 1;
        }
        // A turned picture filters its outline; found here, before the threads share the texture.
        if (job.texture && !job.upright) textures[q.bitmap].texture.FindAlphaEdges();
        jobs.push_back(job);
    }
    SortFew(seenThisFrame.begin(), seenThisFrame.end());
    seenThisFrame.erase(std::unique(seenThisFrame.begin(), seenThisFrame.end()), seenThisFrame.end());
    seenLastFrame.swap(seenThisFrame);
    seenThisFrame.clear();
}

void SoftwareRenderer::Finish() {
    // The biggest first, so the last one taken is a small one.
    SortFew(resamples.begin(), resamples.end(),
            [](const Resample& a, const Resample& b) { return a.w * a.h > b.w * b.h; });
    if (!spareGrown.empty()) {
        for (Resample& r : resamples) {
            if (size_t(r.w) * size_t(r.h) != spareGrown.size()) continue;
            r.storage = std::move(spareGrown);
            spareGrown = {};
            break;
        }
    }
    RunItems(int(resamples.size()), [this](int i) {
        Resample& r = resamples[size_t(i)];
        if (Stretch grown; Stretch::Of(*r.from, r.sx, r.sy, r.sw, r.sh, r.w, r.h, grown))
            *r.into = r.from->Grown(grown, std::move(r.storage));
        else
            *r.into = r.from->Resampled(r.sx, r.sy, r.sw, r.sh, r.w, r.h);
    });
    resamples.clear();
    for (Job& job : jobs) {
        // As the rasteriser draws them: a flat colour, or a copy one to one with its opaque runs.
        const Stretch* stretch = job.stretch;
        job.solid = job.upright && job.quad.color.a >= 1.0f &&
                    (!job.texture ||
                     (job.scaled && job.scaled->width == job.x1 - job.x0 && job.scaled->height == job.y1 - job.y0 &&
                      job.scaled->opaqueRuns.size() == size_t(job.scaled->height)) ||
                     (stretch && stretch->width == job.x1 - job.x0 && stretch->height == job.y1 - job.y0));
    }
    // Only quads drawn from their own texture: a resampled copy may blur the box's edge.
    cored.clear();
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        job.hasCore = job.texture && !job.scaled && !job.stretch &&
                      Rasterizer::OpaqueCore(job.quad, *job.texture, job.core);
        if (!job.hasCore) continue;
        const float* x = job.core.x;
        const float* y = job.core.y;
        job.coreTop = int(std::floor(std::min({y[0], y[1], y[2], y[3]})));
        job.coreBottom = int(std::ceil(std::max({y[0], y[1], y[2], y[3]})));
        job.coreLeft = int(std::floor(std::min({x[0], x[1], x[2], x[3]})));
        job.coreRight = int(std::ceil(std::max({x[0], x[1], x[2], x[3]})));
        cored.push_back(uint32_t(i));
    }
    coverers.clear();
    size_t first = 0;  // of the cored jobs, the first after the one at hand
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        while (first < cored.size() && cored[first] <= i) ++first;
        job.coversFrom = coverers.size();
        job.coversCount = 0;
        // A fill or a straight copy costs less than finding what lies over it row by row.
        const bool plain = job.solid && (job.texture ? job.scaled && job.scaled->opaque && job.quad.color == Color::White()
                                                     : job.upright);
        if (plain) continue;
        for (size_t k = first; k < cored.size(); ++k) {
            const Job& over = jobs[cored[k]];
            if (over.coreRight > job.left && over.coreLeft < job.right && over.coreBottom > job.top &&
                over.coreTop < job.bottom)
                coverers.push_back(cored[k]);
        }
        job.coversCount = coverers.size() - job.coversFrom;
    }
    // A screen background that covers the canvas opaquely makes clearing it first wasted work.
    coveredByFirst = false;
    int x0, y0, x1, y1;
    if (!jobs.empty() && Rasterizer::Upright(jobs[0].quad, x0, y0, x1, y1)) {
        const Job& first = jobs[0];
        const bool opaque = first.texture ? ((first.scaled && first.scaled->opaque) || (first.stretch && first.stretch->opaque)) &&
                                                first.quad.color == Color::White()
                                          : first.quad.color.a >= 1.0f;
        coveredByFirst =
            opaque && x0 <= canvasClip.x0 && y0 <= canvasClip.y0 && x1 >= canvasClip.x1 && y1 >= canvasClip.y1;
    }
}

void SoftwareRenderer::RunItems(int count, std::function<void(int)> work) {
    if (count == 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        item = std::move(work);
        nextItem = 0;
        itemCount = itemsLeft = count;
    }
    if (!workers.empty()) wake.notify_all();
    TakeItems();
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return itemsLeft == 0; });
}

void SoftwareRenderer::TakeItems() {
    std::unique_lock<std::mutex> lock(mutex);
    while (nextItem < itemCount) {
        const int index = nextItem++;
        lock.unlock();
        item(index);
        lock.lock();
        if (--itemsLeft == 0) done.notify_one();
    }
}

void SoftwareRenderer::CollectStripe(int stripe, std::vector<const Job*>& touching, bool hash) {
    const int top = stripe * STRIPE_ROWS, bottom = std::min(target.height, top + STRIPE_ROWS);
    touching.clear();
    uint64_t* hashes = frameHashes.data() + size_t(stripe) * size_t(tileColumns);
    if (hash) {
        uint64_t seed = Mix(1469598103934665603ull, &barPixel, sizeof barPixel);
        seed = Mix(seed, &clearPixel, sizeof clearPixel);
        seed = Mix(seed, &canvasClip, sizeof canvasClip);
        std::fill(hashes, hashes + tileColumns, seed);
    }
    // Each tile's hash takes, in order, the quads that may touch it.
    for (const Job& job : jobs) {
        if (job.bottom <= top || job.top >= bottom || job.right <= 0 || job.left >= target.width) continue;
        touching.push_back(&job);
        if (!hash) continue;
        const int first = std::max(0, job.left) / TILE_COLUMNS;
        const int last = (std::min(target.width, job.right) - 1) / TILE_COLUMNS;
        for (int c = first; c <= last; ++c) hashes[c] = MixWord(hashes[c], job.hash);
    }
}

void SoftwareRenderer::DrawStripe(int stripe, bool hashed) {
    const int top = stripe * STRIPE_ROWS, bottom = std::min(target.height, top + STRIPE_ROWS);
    thread_local std::vector<const Job*> touching, part;
    CollectStripe(stripe, touching, !hashed);
    const uint64_t* hashes = frameHashes.data() + size_t(stripe) * size_t(tileColumns);
    uint64_t* shown = tileHashes.data() + size_t(stripe) * size_t(tileColumns);
    uint8_t* changed = changedTiles.data() + size_t(stripe) * size_t(tileColumns);
    for (int c = 0; c < tileColumns; ++c) {
        if (!redrawAll && shown[c] == hashes[c]) continue;
        shown[c] = hashes[c];
        changed[c] = 1;
    }
    // A lone kept tile between changed ones is drawn with them (the same pixels again): a part of
    // its own costs each quad's setup once more.
    for (int c = 1; c + 1 < tileColumns; ++c)
        if (!changed[c] && changed[c - 1] && changed[c + 1]) changed[c] = 1;
    // Each run of changed tiles is drawn as one, clipped to itself.
    for (int c = 0; c < tileColumns;) {
        if (!changed[c]) {
            ++c;
            continue;
        }
        int end = c + 1;
        while (end < tileColumns && changed[end]) ++end;
        const int x0 = c * TILE_COLUMNS, x1 = std::min(target.width, end * TILE_COLUMNS);
        c = end;
        part.clear();
        for (const Job* job : touching)
            if (job->right > x0 && job->left < x1) part.push_back(job);
        DrawPart(part, {x0, top, x1, bottom});
    }
}

void SoftwareRenderer::DrawPart(const std::vector<const Job*>& touching, const ClipRect& area) {
    const ClipRect clip{std::max(area.x0, canvasClip.x0), std::max(area.y0, canvasClip.y0),
                        std::min(area.x1, canvasClip.x1), std::min(area.y1, canvasClip.y1)};
    // The bars: only what lies outside the canvas.
    FillPart(target, {area.x0, area.y0, area.x1, std::min(area.y1, canvasClip.y0)}, barPixel);
    FillPart(target, {area.x0, std::max(area.y0, canvasClip.y1), area.x1, area.y1}, barPixel);
    if (clip.y1 <= clip.y0) return;
    FillPart(target, {area.x0, clip.y0, std::min(area.x1, canvasClip.x0), clip.y1}, barPixel);
    FillPart(target, {std::max(area.x0, canvasClip.x1), clip.y0, area.x1, clip.y1}, barPixel);
    if (clip.x1 <= clip.x0) return;
    if (!coveredByFirst) Rasterizer::Fill(target, clip, clearPixel);
    // What the solid quads cover here, in every row they share with the part: they may hide
    // the large quads drawn before them (the background under the board, the board under its
    // cells), whose pixels there need not be copied.
    thread_local std::vector<Solid> solids;
    solids.clear();
    for (size_t k = 0; k < touching.size(); ++k) {
        const Job& job = *touching[k];
        if (!job.solid) continue;
        int y0 = std::max(job.y0, clip.y0), y1 = std::min(job.y1, clip.y1);
        int x0 = job.x0, x1 = job.x1;
        const bool opaque = job.scaled ? job.scaled->opaque : job.stretch && job.stretch->opaque;
        if (job.texture && !opaque && y1 > y0) {
            // The box of opaque runs grown from the middle row while its area grows: the rows of a
            // rounded corner or a soft edge in the part would otherwise narrow it to nothing.
            const auto& runs = job.scaled ? job.scaled->opaqueRuns : job.stretch->opaqueRuns;
            const RowBox box = GrowBoxWhileAreaGrows(y0, y1, (y0 + y1 - 1) / 2, [&](int y) {
                const auto& run = runs[size_t(y - job.y0)];
                return std::pair{job.x0 + run.first, job.x0 + run.second};
            });
            y0 = box.top, y1 = box.bottom, x0 = box.left, x1 = box.right;
        }
        x0 = std::max(x0, clip.x0);
        x1 = std::min(x1, clip.x1);
        if (y1 > y0 && x1 - x0 >= MIN_SOLID_WIDTH) solids.push_back({k, y0, y1, x0, x1});
    }
    thread_local Cover cover;
    for (size_t i = 0; i < touching.size(); ++i) {
        const Job& job = *touching[i];
        cover.cores.clear();
        for (size_t k = job.coversFrom; k < job.coversFrom + job.coversCount; ++k) {
            const Job& over = jobs[coverers[k]];
            if (over.coreBottom > clip.y0 && over.coreTop < clip.y1 && over.coreRight > clip.x0 &&
                over.coreLeft < clip.x1)
                cover.cores.push_back(over.core);
        }
        cover.bands.clear();
        cover.spans.clear();
        if (job.upright && (job.x1 - job.x0) * 4 >= clip.x1 - clip.x0) CoverOf(touching, solids, i, clip, cover);
        if (job.texture)
            Rasterizer::DrawTextured(target, clip, job.quad, *job.texture, job.scaled, &cover, job.stretch);
        else
            Rasterizer::DrawFlat(target, clip, job.quad, &cover);
    }
}

void SoftwareRenderer::CoverOf(const std::vector<const Job*>& touching, const std::vector<Solid>& solids,
                               size_t index, const ClipRect& clip, Cover& cover) {
    const Job& job = *touching[index];
    const int top = std::max(job.y0, clip.y0), bottom = std::min(job.y1, clip.y1);
    // Bands of rows where the same solids lie over it.
    thread_local std::vector<int> edges;
    edges.assign({top, bottom});
    for (const Solid& s : solids) {
        if (s.at <= index || s.x1 <= job.x0 || s.x0 >= job.x1 || s.y1 <= top || s.y0 >= bottom) continue;
        edges.push_back(std::max(s.y0, top));
        edges.push_back(std::min(s.y1, bottom));
    }
    if (edges.size() == 2) return;
    SortFew(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto& spans = cover.spans;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        Cover::Band band{edges[e], edges[e + 1], spans.size(), 0};
        for (const Solid& s : solids) {
            if (s.at > index && s.y0 <= band.y0 && s.y1 >= band.y1 && s.x1 > job.x0 && s.x0 < job.x1)
                spans.emplace_back(s.x0, s.x1);
        }
        if (spans.size() == band.first) continue;
        const auto from = spans.begin() + long(band.first);
        std::sort(from, spans.end());  // the pairs' sort the rasteriser's rows have: one copy of its code
        size_t kept = band.first;
        for (size_t k = band.first; k < spans.size(); ++k) {
            if (kept > band.first && spans[k].first <= spans[kept - 1].second)
                spans[kept - 1].second = std::max(spans[kept - 1].second, spans[k].second);
            else
                spans[kept++] = spans[k];
        }
        spans.resize(kept);
        band.count = kept - band.first;
        cover.bands.push_back(band);
    }
}

void SoftwareRenderer::Worker() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return stopping || nextItem < itemCount; });
        if (stopping) return;
        lock.unlock();
        TakeItems();
        lock.lock();
    }
}

void SoftwareRenderer::DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) {
    target = BeginFrame();
    if (!target.pixels) return;
    Prepare(frame, clear);
    const int rows = (target.height + STRIPE_ROWS - 1) / STRIPE_ROWS;
    const int columns = (target.width + TILE_COLUMNS - 1) / TILE_COLUMNS;
    // A new surface (resized, recreated) holds none of the last frame.
    redrawAll = RedrawAll() || target.pixels != lastSurfacePixels || rows != stripes || columns != tileColumns;
    lastSurfacePixels = target.pixels;
    stripes = rows;
    tileColumns = columns;
    tileHashes.resize(size_t(rows) * size_t(columns));
    changedTiles.assign(tileHashes.size(), 0);
    frameHashes.resize(tileHashes.size());
    Finish();
    DrawStripes();
    EndFrame();
    EvictUnused();
}

void SoftwareRenderer::DrawStripes() {
    tilesPending = 0;
    if (!drawsInPart) {
        RunItems(stripes, [this](int stripe) { DrawStripe(stripe, false); });
        return;
    }
    // The tiles' hashes first, to know how much changed; then the stripes that may be drawn, in
    // turn from the one the last part of a frame stopped at.
    RunItems(stripes, [this](int stripe) {
        thread_local std::vector<const Job*> touching;
        CollectStripe(stripe, touching, true);
    });
    const auto changedIn = [this](int stripe) {
        const size_t from = size_t(stripe) * size_t(tileColumns);
        if (redrawAll) return size_t(tileColumns);
        size_t n = 0;
        for (size_t i = from; i < from + size_t(tileColumns); ++i) n += tileHashes[i] != frameHashes[i];
        return n;
    };
    stripeChanges.resize(size_t(stripes));
    size_t changed = 0;
    for (int s = 0; s < stripes; ++s) changed += stripeChanges[size_t(s)] = changedIn(s);
    const size_t allowed = TilesToDraw(changed);
    stripeOrder.clear();
    if (allowed >= changed) {
        for (int s = 0; s < stripes; ++s) stripeOrder.push_back(s);
    } else {
        size_t taken = 0;
        int s = nextStripe % std::max(1, stripes);
        for (int n = 0; n < stripes; ++n, s = (s + 1) % stripes) {
            const size_t here = stripeChanges[size_t(s)];
            if (here == 0) continue;
            if (allowed == 0 || (taken > 0 && taken + here > allowed)) {
                tilesPending += here;
                // A frame that draws from here on starts with it.
                if (tilesPending == here) nextStripe = s;
                continue;
            }
            taken += here;
            stripeOrder.push_back(s);
        }
        // The stripes left out show what their tiles showed before: a picture drawn anew from
        // none (redrawAll) must draw them again, whatever the hashes say.
        if (redrawAll) {
            std::vector<uint8_t> drawn(size_t(stripes), 0);
            for (int t : stripeOrder) drawn[size_t(t)] = 1;
            for (int t = 0; t < stripes; ++t)
                if (!drawn[size_t(t)])
                    std::fill_n(tileHashes.begin() + long(t) * tileColumns, tileColumns, uint64_t(0));
        }
        RequestRedraw();
    }
    RunItems(int(stripeOrder.size()), [this](int i) { DrawStripe(stripeOrder[size_t(i)], true); });
}

void SoftwareRenderer::ChangedRects(std::vector<ClipRect>& rects, int join) {
    rects.clear();
    // The rectangles reaching down to the stripe at hand (left to right), which a run of the same
    // columns in it lengthens.
    openRects.clear();
    for (int stripe = 0; stripe < stripes; ++stripe) {
        const int top = stripe * STRIPE_ROWS, bottom = std::min(target.height, top + STRIPE_ROWS);
        const uint8_t* changed = changedTiles.data() + size_t(stripe) * size_t(tileColumns);
        runs.clear();
        for (int c = 0; c < tileColumns; ++c) {
            if (!changed[c]) continue;
            const int x0 = c * TILE_COLUMNS, x1 = std::min(target.width, x0 + TILE_COLUMNS);
            if (!runs.empty() && x0 - runs.back().second <= join)
                runs.back().second = x1;
            else
                runs.emplace_back(x0, x1);
        }
        nextOpen.clear();
        size_t above = 0;
        for (const auto& [x0, x1] : runs) {
            while (above < openRects.size() && rects[openRects[above]].x1 <= x0) ++above;
            if (above < openRects.size()) {
                ClipRect& r = rects[openRects[above]];
                if (r.x0 == x0 && r.x1 == x1) {
                    r.y1 = bottom;
                    nextOpen.push_back(openRects[above]);
                    continue;
                }
            }
            nextOpen.push_back(rects.size());
            rects.push_back({x0, top, x1, bottom});
        }
        openRects.swap(nextOpen);
    }
}

void SoftwareRenderer::EvictUnused() {
    // The grown copy goes as soon as its picture is not the frame's largest grown one (the screen
    // changed), so that the next screen's background takes its place.
    if (grownChosen && grownChosen != largestGrown) {
        if (const auto it = scaled.find(*grownChosen); it != scaled.end()) {
            scaledBytes -= it->second.texture.pixels.size() * 4;
            spareGrown = std::move(it->second.texture.pixels);
            spareSince = DrawnCount();
            scaled.erase(it);
        }
    }
    grownChosen.reset();
    if (largestGrown && largestGrownBytes < grownCopyBytes) grownChosen = largestGrown;
    largestGrown.reset();
    largestGrownBytes = 0;
    if (DrawnCount() % 30 != 0) return;
    if (!spareGrown.empty() && spareSince + TEXTURE_IDLE_FRAMES < DrawnCount()) spareGrown = {};
    EraseIdle(textures, DrawnCount(), TEXTURE_IDLE_FRAMES);
    EraseIdle(stretched, DrawnCount(), TEXTURE_IDLE_FRAMES);
    EraseIdle(scaled, DrawnCount(), TEXTURE_IDLE_FRAMES,
              [this](ScaledTexture& entry) { scaledBytes -= entry.texture.pixels.size() * 4; });
}

}  // namespace engine::render
