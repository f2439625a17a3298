#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/Bitmap.h"

// What every renderer's textures share: one per bitmap, keyed by its address, made again when the
// bitmap's version or size moves, and let go once unused for a while. Header-only, so each renderer
// compiles it with its own per-frame code.
namespace engine::render {

// What an entry's texture was made from, and the frame it was last drawn in; a renderer's entry
// adds its texture to it.
struct TextureStamp {
    uint32_t version = 0;
    int width = 0;
    int height = 0;
    uint64_t hash = 0;
    long lastUsed = 0;
};

// Two texels a word and four words in turn, so that the multiplications do not wait on each other
// (a label's picture is hashed whole each time it changes).
inline uint64_t HashPixels(const Bitmap& bitmap) {
    constexpr uint64_t PRIME = 1099511628211ull;
    const uint64_t seed = 1469598103934665603ull ^ (uint64_t(bitmap.width) << 32) ^ uint64_t(bitmap.height);
    uint64_t lanes[4] = {seed, seed ^ 1, seed ^ 2, seed ^ 3};
    const uint32_t* p = bitmap.pixels.data();
    const size_t n = bitmap.pixels.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k)
            lanes[k] = (lanes[k] ^ (uint64_t(p[i + 2 * k]) | (uint64_t(p[i + 2 * k + 1]) << 32))) * PRIME;
    for (; i < n; ++i) lanes[0] = (lanes[0] ^ p[i]) * PRIME;
    uint64_t h = lanes[0];
    for (int k = 1; k < 4; ++k) h = (h ^ lanes[k]) * PRIME;
    return h;
}

// The entry of `bitmap` in `textures` (null for a bitmap whose pixels do not fill its size), its
// texture made by upload(entry) first where stale; upload answers false when it made none, and the
// next call tries again. `drawn`: the renderer's DrawnCount().
template <typename Entry, typename Upload>
Entry* CachedTextureFor(std::unordered_map<const Bitmap*, Entry>& textures, const Bitmap& bitmap, long drawn,
                        Upload&& upload) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
        return nullptr;
    auto [it, created] = textures.try_emplace(&bitmap);
    Entry& entry = it->second;
    bool stale = created || entry.version != bitmap.version || entry.width != bitmap.width ||
                 entry.height != bitmap.height;
    // A bitmap that comes back after a pause may be a new one at a freed one's address.
    if (!stale && entry.lastUsed < drawn) stale = HashPixels(bitmap) != entry.hash;
    if (stale && upload(entry)) {
        entry.version = bitmap.version;
        entry.width = bitmap.width;
        entry.height = bitmap.height;
        entry.hash = HashPixels(bitmap);
    }
    entry.lastUsed = drawn + 1;
    return &entry;
}

// Drops the entries (of any map whose values have lastUsed) not drawn in the last idleFrames
// frames, release(entry) first.
template <typename Map, typename Release>
void EraseIdle(Map& entries, long drawn, long idleFrames, Release&& release) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.lastUsed + idleFrames < drawn) {
            release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

template <typename Map>
void EraseIdle(Map& entries, long drawn, long idleFrames) {
    EraseIdle(entries, drawn, idleFrames, [](auto&) {});
}

}  // namespace engine::render
