#include "art/PieceGlow.h"

#include "art/Raster.h"

namespace game::art {

std::shared_ptr<engine::Bitmap> PaintPieceGlow(const std::vector<std::vector<int>>& shape, float cell, float margin) {
    size_t columns = 0;
    for (const auto& row : shape) columns = std::max(columns, row.size());
    const int w = int(std::ceil(float(columns) * cell + 2.0f * margin));
    const int h = int(std::ceil(float(shape.size()) * cell + 2.0f * margin));
    Raster r(std::max(1, w), std::max(1, h));
    // Each cell a box pulled in by `round` on its open sides and pushed as far into its
    // neighbours, so the boxes still overlap; their union grown by `round` again is the piece's
    // outline with its outer corners rounded like the tiles', in one line round the whole piece.
    const float half = cell * 0.5f, round = cell * 0.16f;
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    auto filled = [&](long i, long c) {
        return i >= 0 && c >= 0 && size_t(i) < shape.size() && size_t(c) < shape[size_t(i)].size() &&
               shape[size_t(i)][size_t(c)] == 1;
    };
    for (long i = 0; i < long(shape.size()); ++i) {
        for (long c = 0; c < long(shape[size_t(i)].size()); ++c) {
            if (!filled(i, c)) continue;
            const float cx = margin + cell * (float(c) + 0.5f), cy = margin + cell * (float(i) + 0.5f);
            auto reach = [&](bool neighbour) { return neighbour ? half + round : half - round; };
            boxes.push_back({cx - reach(filled(i, c - 1)), cy - reach(filled(i - 1, c)), cx + reach(filled(i, c + 1)),
                             cy + reach(filled(i + 1, c))});
        }
    }
    if (boxes.empty()) return r.ToBitmap();
    const Rgba halo = Hex(0xFFC24E), rim = Hex(0xFFF1C8);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = 1e9f;
            for (const Box& b : boxes) {
                const float qx = std::max(b.x0 - px, px - b.x1), qy = std::max(b.y0 - py, py - b.y1);
                d = std::min(d, Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f));
            }
            d -= round;
            if (d >= margin) continue;
            // Brightest against the wood and gone at the margin; under the tiles only near their
            // edge, where their rounded corners leave it in sight.
            const float out = std::clamp(d / margin, 0.0f, 1.0f);
            Rgba glow = halo;
            glow.a = 0.95f * std::pow(1.0f - out, 1.8f) * Cover(-d - 8.0f);
            r.Over(x, y, glow, 1.0f);
            // A rim about three units wide just outside the tiles.
            r.Over(x, y, rim, 0.9f * Cover(std::fabs(d - 1.5f) - 1.75f));
        }
    }
    return r.ToBitmap();
}

}  // namespace game::art
