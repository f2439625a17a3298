#include "engine/TextRaster.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Files.h"
#include "engine/Ui.h"

namespace engine::text {

namespace {

struct Face {
    std::string data;
    stbtt_fontinfo info{};
    bool ok = false;
};

std::unique_ptr<Face> regularFace;
std::unique_ptr<Face> boldFace;

std::unique_ptr<Face> LoadFace(const std::string& path) {
    if (path.empty()) return nullptr;
    auto bytes = files::ReadFile(path, 64u << 20);
    if (!bytes) return nullptr;
    auto face = std::make_unique<Face>();
    face->data = std::move(*bytes);
    const auto* raw = reinterpret_cast<const unsigned char*>(face->data.data());
    const int offset = stbtt_GetFontOffsetForIndex(raw, 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, raw, offset)) return nullptr;
    face->ok = true;
    return face;
}

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<int> Codepoints(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int cp = 0xFFFD, len = 1;
        if (c < 0x80) { cp = c; }
        else if ((c >> 5) == 0x6 && i + 1 < s.size()) { cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); len = 2; }
        else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

struct Line {
    std::vector<int> cps;
    float width = 0;
};

float Advance(const stbtt_fontinfo& f, float scale, int cp, int next) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f, cp, &adv, &lsb);
    float w = float(adv) * scale;
    if (next) w += float(stbtt_GetCodepointKernAdvance(&f, cp, next)) * scale;
    return w;
}

float Measure(const stbtt_fontinfo& f, float scale, const std::vector<int>& cps) {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) w += Advance(f, scale, cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
    return w;
}

// Splits on newlines and wraps words to maxWidth.
std::vector<Line> Layout(const stbtt_fontinfo& f, float scale, const std::vector<int>& cps, float maxWidth) {
    std::vector<Line> lines;
    std::vector<int> paragraph;
    auto flushParagraph = [&]() {
        Line line;
        std::vector<int> word;
        auto pushWord = [&]() {
            if (word.empty()) return;
            std::vector<int> candidate = line.cps;
            if (!candidate.empty()) candidate.push_back(' ');
            candidate.insert(candidate.end(), word.begin(), word.end());
            const float w = Measure(f, scale, candidate);
            if (w > maxWidth && !line.cps.empty()) {
                line.width = Measure(f, scale, line.cps);
                lines.push_back(line);
                line.cps = word;
            } else {
                line.cps = std::move(candidate);
            }
            word.clear();
        };
        for (int cp : paragraph) {
            if (cp == ' ') pushWord(); else word.push_back(cp);
        }
        pushWord();
        line.width = Measure(f, scale, line.cps);
        lines.push_back(line);
        paragraph.clear();
    };
    for (int cp : cps) {
        if (cp == '\n') flushParagraph(); else paragraph.push_back(cp);
    }
    flushParagraph();
    return lines;
}

uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

void ForgetGlyphs();

bool LoadFonts(const std::string& regularPath, const std::string& boldPath) {
    ForgetGlyphs();  // kept by the face's address
    regularFace = LoadFace(regularPath);
    boldFace = LoadFace(boldPath);
    return regularFace != nullptr;
}

bool FontsLoaded() { return regularFace != nullptr; }

std::string FindSystemFont(bool bold) {
    const char* candidates[] = {
        bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        bold ? "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf" : "/usr/share/fonts/TTF/DejaVuSans.ttf",
        bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf" : "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf",
    };
    for (const char* c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return "";
}

namespace {

// Labels come from layout and game data; whatever their numbers, the bitmap stays small enough to
// allocate and every float converted to int is finite and in range.
constexpr float MAX_BITMAP_SIDE = 2048.0f;
constexpr float MAX_FONT_SIZE = 1024.0f;
constexpr float MAX_OUTLINE = 8.0f;
constexpr float MAX_SHADOW = 256.0f;
constexpr size_t MAX_TEXT_BYTES = 64u << 10;

float Bounded(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

namespace {

// Everything the pixels of a label depend on, as raw bytes after the text: checked for every
// label in every frame, so it is built without formatting and compared without building.
struct Style {
    int width, height;
    float fontSize;
    int alignment, bold;
    float color[3];
    float outlineWidth;
    float outlineColor[4];
    float shadowOffset[2];
    float shadowAlpha;
};

Style StyleOf(const Text& text, int width, int height, float fontSize, float outlineWidth, Vec2 shadowOffset) {
    Style style;
    std::memset(&style, 0, sizeof style);  // no padding bytes left unset
    style.width = width;
    style.height = height;
    style.fontSize = fontSize;
    style.alignment = int(text.alignment);
    style.bold = int(text.bold);
    style.color[0] = text.color.r;
    style.color[1] = text.color.g;
    style.color[2] = text.color.b;
    style.outlineWidth = outlineWidth;
    style.outlineColor[0] = text.outlineColor.r;
    style.outlineColor[1] = text.outlineColor.g;
    style.outlineColor[2] = text.outlineColor.b;
    style.outlineColor[3] = text.outlineColor.a;
    style.shadowOffset[0] = shadowOffset.x;
    style.shadowOffset[1] = shadowOffset.y;
    style.shadowAlpha = text.shadowColor.a;
    return style;
}

std::string CacheKey(const Text& text, const Style& style) {
    std::string key;
    key.reserve(text.text.size() + sizeof style);
    key.append(text.text);
    key.append(reinterpret_cast<const char*>(&style), sizeof style);
    return key;
}

bool KeyMatches(const std::string& key, const Text& text, const Style& style) {
    return key.size() == text.text.size() + sizeof style && key.compare(0, text.text.size(), text.text) == 0 &&
           std::memcmp(key.data() + text.text.size(), &style, sizeof style) == 0;
}

struct Bounds {
    Vec2 size;
    float fontSize, outlineWidth;
    Vec2 shadowOffset;
    int width, height;
};

Bounds BoundsOf(const Text& text, Vec2 rawSize) {
    Bounds b;
    b.size = {Bounded(rawSize.x, 1, MAX_BITMAP_SIDE), Bounded(rawSize.y, 1, MAX_BITMAP_SIDE)};
    b.fontSize = Bounded(text.fontSize, 1, MAX_FONT_SIZE);
    b.outlineWidth = Bounded(text.outlineWidth, 0, MAX_OUTLINE);
    b.shadowOffset = {Bounded(text.shadowOffset.x, -MAX_SHADOW, MAX_SHADOW),
                      Bounded(text.shadowOffset.y, -MAX_SHADOW, MAX_SHADOW)};
    b.width = std::max(1, int(std::ceil(b.size.x)));
    b.height = std::max(1, int(std::ceil(b.size.y)));
    return b;
}

}  // namespace

namespace {

// out[i] = max(a[i], b[i]); in blocks of eight, which the compiler turns into vector instructions
// (the outline's dilation spends most of its time here).
void MaxOf(float* out, const float* a, const float* b, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        float block[8];
        for (int k = 0; k < 8; ++k) block[k] = a[i + k] < b[i + k] ? b[i + k] : a[i + k];
        for (int k = 0; k < 8; ++k) out[i + k] = block[k];
    }
    for (; i < n; ++i) out[i] = a[i] < b[i] ? b[i] : a[i];
}

}  // namespace

namespace {

struct Placed {
    int cp, x, y, width, height;
};

// Each coverage byte as a fraction, as stb_truetype's bytes become coverage: without a division
// a texel, and the way back from a kept dilation's bytes.
const std::array<float, 256> LEVELS = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[size_t(i)] = float(i) / 255.0f;
    return table;
}();

// The outline is the coverage (width x height) dilated by a disc of `outline` texels' radius,
// maxed into `rings`. Each row of the disc is a run, so the dilation is a sliding maximum along each
// row for every run width, laid onto the rows the disc's rows of that width reach: cost by area
// times a few, not area times the disc.
void Dilate(const float* coverage, int width, int height, int outline, float* rings) {
    const int limit = outline * outline + 1;
    // Run half-width -> row offsets dy, in order of the half-width.
    std::vector<std::pair<int, std::vector<int>>> offsetsByHalfWidth;
    for (int dy = -outline; dy <= outline; ++dy) {
        int w = 0;
        while ((w + 1) * (w + 1) + dy * dy <= limit) ++w;
        auto at = std::lower_bound(offsetsByHalfWidth.begin(), offsetsByHalfWidth.end(), w,
                                   [](const auto& group, int half) { return group.first < half; });
        if (at == offsetsByHalfWidth.end() || at->first != w) at = offsetsByHalfWidth.insert(at, {w, {}});
        at->second.push_back(dy);
    }
    // Along each inked row, the maximum over x - w .. x + w for w = 0, 1, 2, ...: each from the
    // one before as the larger of its neighbours' (max(m[x - 1], m[x + 1])), one pass a width;
    // at each width a run of the disc has, laid onto the rows its offsets reach. Two buffers in
    // turn, padded beyond the widest reach and clear outside the span in use.
    const int widest = offsetsByHalfWidth.back().first;
    const int margin = widest + 1;
    std::vector<float> bufferA(size_t(width + 2 * margin), 0.0f), bufferB(bufferA.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
        // The inked span of the row: only it and the disc's reach around it can change.
        const float* src = coverage + size_t(y) * size_t(width);
        int first = 0, last = width - 1;
        while (first < width && !(src[first] > 0)) ++first;
        if (first == width) continue;
        while (!(src[last] > 0)) --last;
        float* run = bufferA.data();
        float* wider = bufferB.data();
        std::copy(src + first, src + last + 1, run + margin + first);
        int lo = margin + first, hi = margin + last;  // run is clear outside lo .. hi
        auto group = offsetsByHalfWidth.begin();
        for (int w = 0;; ++w) {
            if (group->first == w) {
                const int xFirst = std::max(0, first - w), xLast = std::min(width - 1, last + w);
                const int span = xLast - xFirst + 1;
                for (int dy : group->second) {
                    const int target = y - dy;
                    if (target < 0 || target >= height) continue;
                    float* out = rings + size_t(target) * size_t(width) + xFirst;
                    MaxOf(out, out, run + margin + xFirst, span);
                }
                if (++group == offsetsByHalfWidth.end()) break;
            }
            MaxOf(wider + lo - 1, run + lo - 2, run + lo, hi - lo + 3);
            // The first step's neighbours leave the middle out; after it they overlap.
            if (w == 0) MaxOf(wider + lo - 1, wider + lo - 1, run + lo - 1, hi - lo + 3);
            --lo;
            ++hi;
            std::swap(run, wider);
        }
        std::fill(bufferA.begin() + lo, bufferA.begin() + hi + 1, 0.0f);
        std::fill(bufferB.begin() + lo, bufferB.begin() + hi + 1, 0.0f);
    }
}

// One glyph at one scale, as stb_truetype draws it, with its outline's dilation at one width: a
// label whose digits change (a score) draws the same few glyphs again and again.
struct Glyph {
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;  // width x height
    // (width + 2 outline) x (height + 2 outline), or none: a maximum of the coverage, so bytes too.
    std::vector<unsigned char> ring;
};

struct GlyphKey {
    const stbtt_fontinfo* face;
    float scale;
    int cp, outline;
    bool operator<(const GlyphKey& o) const {
        if (face != o.face) return std::less<const stbtt_fontinfo*>()(face, o.face);
        if (scale != o.scale) return scale < o.scale;
        if (cp != o.cp) return cp < o.cp;
        return outline < o.outline;
    }
};

// Kept glyphs, shared by the threads rasterising labels; all let go at once beyond a budget. A
// glyph larger than a label's digits is drawn each time, without its dilation.
constexpr size_t GLYPHS_KEPT_BYTES = 2u << 20;
constexpr int GLYPH_KEPT_SIDE = 256;
std::mutex glyphsMutex;
std::map<GlyphKey, std::shared_ptr<const Glyph>> glyphs;
size_t glyphBytes = 0;

std::shared_ptr<const Glyph> GlyphFor(const stbtt_fontinfo& f, float scale, const Placed& p, int outline) {
    const GlyphKey key{&f, scale, p.cp, outline};
    {
        std::lock_guard<std::mutex> lock(glyphsMutex);
        auto it = glyphs.find(key);
        if (it != glyphs.end() && it->second->width == p.width && it->second->height == p.height)
            return it->second;
    }
    auto glyph = std::make_shared<Glyph>();
    glyph->width = p.width;
    glyph->height = p.height;
    glyph->coverage.assign(size_t(p.width) * size_t(p.height), 0);
    stbtt_MakeCodepointBitmap(&f, glyph->coverage.data(), p.width, p.height, p.width, scale, scale, p.cp);
    if (p.width > GLYPH_KEPT_SIDE || p.height > GLYPH_KEPT_SIDE) return glyph;
    if (outline > 0) {
        const int w = p.width + 2 * outline, h = p.height + 2 * outline;
        std::vector<float> padded(size_t(w) * size_t(h), 0.0f);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                padded[size_t(y + outline) * size_t(w) + size_t(x + outline)] =
                    glyph->coverage[size_t(y) * size_t(p.width) + size_t(x)] / 255.0f;
        std::vector<float> ring(padded.size(), 0.0f);
        Dilate(padded.data(), w, h, outline, ring.data());
        glyph->ring.resize(ring.size());
        for (size_t i = 0; i < ring.size(); ++i)
            glyph->ring[i] = (unsigned char)std::lround(ring[i] * 255.0f);
    }
    const size_t bytes = glyph->coverage.size() + glyph->ring.size() + sizeof(Glyph);
    std::lock_guard<std::mutex> lock(glyphsMutex);
    if (glyphBytes + bytes > GLYPHS_KEPT_BYTES) {
        glyphs.clear();
        glyphBytes = 0;
    }
    auto [it, made] = glyphs.insert_or_assign(key, glyph);
    glyphBytes += bytes;
    return it->second;
}

// The styles of the labels lately showing a number, most recent first: the other digits are made
// ahead, between frames (PrepareGlyphs), so that the next number costs little.
struct Expected {
    const stbtt_fontinfo* face;
    float scale;
    int outline;
};
constexpr size_t EXPECTED_STYLES = 4;
std::vector<Expected> expected;

void ExpectDigits(const stbtt_fontinfo& f, float scale, int outline) {
    std::lock_guard<std::mutex> lock(glyphsMutex);
    auto same = [&](const Expected& e) { return e.face == &f && e.scale == scale && e.outline == outline; };
    auto it = std::find_if(expected.begin(), expected.end(), same);
    if (it != expected.end()) expected.erase(it);
    expected.insert(expected.begin(), Expected{&f, scale, outline});
    if (expected.size() > EXPECTED_STYLES) expected.pop_back();
}

}  // namespace

void ForgetGlyphs() {
    std::lock_guard<std::mutex> lock(glyphsMutex);
    glyphs.clear();
    glyphBytes = 0;
    expected.clear();
}

namespace {

// Composites fill over outline over shadow (straight alpha) into a pixel.
uint32_t Composite(const Text& text, float fill, float ring, float shadow) {
    float r = 0, g = 0, b = 0, a = 0;
    auto over = [&](float cr, float cg, float cb, float ca) {
        const float outA = ca + a * (1 - ca);
        if (outA <= 0) return;
        r = (cr * ca + r * a * (1 - ca)) / outA;
        g = (cg * ca + g * a * (1 - ca)) / outA;
        b = (cb * ca + b * a * (1 - ca)) / outA;
        a = outA;
    };
    if (shadow > 0) over(text.shadowColor.r, text.shadowColor.g, text.shadowColor.b, shadow);
    if (ring > 0)
        over(text.outlineColor.r, text.outlineColor.g, text.outlineColor.b, ring * text.outlineColor.a);
    if (fill > 0) over(text.color.r, text.color.g, text.color.b, fill);
    return Bitmap::Pack(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

// Draws the placed glyphs with their outline and shadow into `bitmap`, which is clear, touching only
// the ink's box grown by the outline's and the shadow's reach: beyond it every pixel stays clear.
// Within it, the work is the whole bitmap's would be, so the pixels are the same.
// `painted` is given the box.
void Paint(const Text& text, const std::vector<Placed>& placed, const int ink[4], int outline, int sx, int sy,
           bool hasShadow, const stbtt_fontinfo& f, float scale, Bitmap& bitmap, int painted[4]) {
    const int left = std::max(0, std::min(ink[0] - outline, ink[0] + sx));
    const int up = std::max(0, std::min(ink[1] - outline, ink[1] + sy));
    const int right = std::min(bitmap.width, std::max(ink[2] + outline, ink[2] + sx));
    const int down = std::min(bitmap.height, std::max(ink[3] + outline, ink[3] + sy));
    painted[0] = left, painted[1] = up, painted[2] = std::max(left, right), painted[3] = std::max(up, down);
    // The box's own frame from here on: (0, 0) is (left, up) of the bitmap.
    const int width = right - left, height = down - up;
    std::vector<float> coverage(size_t(width) * size_t(height), 0.0f);
    std::vector<std::shared_ptr<const Glyph>> drawn;
    drawn.reserve(placed.size());
    // Where no two glyphs ink one pixel and none is cut by the bitmap's edge, the coverage is each
    // pixel's one glyph's, and its dilation the largest of the glyphs' own: kept, not made again.
    bool apart = true;
    for (const Placed& p : placed) {
        const Glyph& glyph = *drawn.emplace_back(GlyphFor(f, scale, p, outline));
        if (outline > 0 && glyph.ring.empty()) apart = false;
        if (p.x < 0 || p.y < 0 || p.x + p.width > bitmap.width || p.y + p.height > bitmap.height)
            apart = false;
        for (int gy = 0; gy < p.height; ++gy) {
            const int py = p.y + gy;
            if (py < 0 || py >= bitmap.height) continue;
            for (int gx = 0; gx < p.width; ++gx) {
                const int px = p.x + gx;
                if (px < 0 || px >= bitmap.width) continue;
                float& c = coverage[size_t(py - up) * size_t(width) + size_t(px - left)];
                const unsigned char g = glyph.coverage[size_t(gy) * size_t(p.width) + size_t(gx)];
                if (g && c > 0) apart = false;
                c = std::min(1.0f, c + LEVELS[g]);
            }
        }
    }
    auto sample = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return coverage[size_t(y) * size_t(width) + size_t(x)];
    };
    std::vector<float> rings;
    if (outline > 0) {
        rings.assign(coverage.size(), 0.0f);
        if (!apart) {
            Dilate(coverage.data(), width, height, outline, rings.data());
        } else {
            for (size_t i = 0; i < placed.size(); ++i) {
                const Placed& p = placed[i];
                const Glyph& glyph = *drawn[i];
                const int w = p.width + 2 * outline, h = p.height + 2 * outline;
                const int x0 = p.x - outline - left, y0 = p.y - outline - up;
                const int from = std::max(0, -x0), to = std::min(w, width - x0);
                if (to <= from) continue;
                for (int gy = std::max(0, -y0); gy < std::min(h, height - y0); ++gy) {
                    float* out = rings.data() + size_t(y0 + gy) * size_t(width) + size_t(x0);
                    const unsigned char* ring = glyph.ring.data() + size_t(gy) * size_t(w);
                    for (int x = from; x < to; ++x) out[x] = std::max(out[x], LEVELS[ring[x]]);
                }
            }
        }
    }
    // Inside a glyph the fill covers all beneath it; most of the rest is bare: both are the same
    // pixel throughout, as the compositing below would make them. Between them, runs of one
    // mixture (the outline's middle, the shadow's) composite once.
    const uint32_t solid = Bitmap::Pack(ToByte(text.color.r), ToByte(text.color.g), ToByte(text.color.b), 255);
    float lastFill = -1, lastRing = -1, lastShadow = -1;
    uint32_t last = 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = &bitmap.At(left, up + y);
        for (int x = 0; x < width; ++x) {
            const float fill = coverage[size_t(y) * size_t(width) + size_t(x)];
            if (fill >= 1.0f) {
                row[x] = solid;
                continue;
            }
            const float ring = rings.empty() ? 0.0f : rings[size_t(y) * size_t(width) + size_t(x)];
            const float shadow = hasShadow ? sample(x - sx, y - sy) * text.shadowColor.a : 0.0f;
            if (fill <= 0.0f && ring <= 0.0f && shadow <= 0.0f) {
                row[x] = 0;
                continue;
            }
            if (fill != lastFill || ring != lastRing || shadow != lastShadow) {
                lastFill = fill, lastRing = ring, lastShadow = shadow;
                last = Composite(text, fill, ring, shadow);
            }
            row[x] = last;
        }
    }
}

}  // namespace

bool UpToDate(const Text& text, Vec2 rawSize) {
    if (!text.cache) return false;
    const Bounds b = BoundsOf(text, rawSize);
    return KeyMatches(text.cacheKey, text, StyleOf(text, b.width, b.height, b.fontSize, b.outlineWidth, b.shadowOffset));
}

bool Rasterize(Text& text, Vec2 rawSize) {
    if (!regularFace) return false;
    const Face& face = (text.bold && boldFace) ? *boldFace : *regularFace;
    const Bounds bounds = BoundsOf(text, rawSize);
    const float fontSize = bounds.fontSize;
    const float outlineWidth = bounds.outlineWidth;
    const Vec2 shadowOffset = bounds.shadowOffset;
    const int width = bounds.width;
    const int height = bounds.height;
    const Style style = StyleOf(text, width, height, fontSize, outlineWidth, shadowOffset);
    if (text.cache && KeyMatches(text.cacheKey, text, style)) return true;
    std::string key = CacheKey(text, style);

    const stbtt_fontinfo& f = face.info;
    const std::vector<int> cps = Codepoints(text.text.substr(0, MAX_TEXT_BYTES));
    const float pad = std::ceil(outlineWidth + std::max(std::fabs(shadowOffset.x), std::fabs(shadowOffset.y)));
    float pixelHeight = fontSize;
    std::vector<Line> lines;
    float scale = 0, lineHeight = 0;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f, &ascent, &descent, &gap);
    // Shrink to fit the rectangle when the text would overflow it.
    for (int attempt = 0; attempt < 12; ++attempt) {
        scale = stbtt_ScaleForPixelHeight(&f, pixelHeight);
        lineHeight = float(ascent - descent + gap) * scale;
        lines = Layout(f, scale, cps, float(width) - 2 * pad);
        float widest = 0;
        for (auto& l : lines) widest = std::max(widest, l.width);
        if ((lineHeight * float(lines.size()) <= float(height) + 1 && widest <= float(width) - 2 * pad + 1) ||
            pixelHeight <= 8)
            break;
        pixelHeight *= 0.9f;
    }

    const int align = int(text.alignment);
    const int column = align % 3, row = align / 3;
    const float blockHeight = lineHeight * float(lines.size());
    float top = row == 0 ? pad : (row == 1 ? (float(height) - blockHeight) * 0.5f : float(height) - blockHeight - pad);
    // Where each glyph lands first: the box of the ink (with the outline's and the shadow's reach)
    // is all the work below touches, the rest of the bitmap stays clear. A short label in a wide
    // rectangle (a score) is mostly rest.
    std::vector<Placed> placed;
    int inkX0 = width, inkY0 = height, inkX1 = 0, inkY1 = 0;  // half-open
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = column == 0 ? pad : (column == 1 ? (float(width) - line.width) * 0.5f : float(width) - line.width - pad);
        const float baseline = top + float(li) * lineHeight + float(ascent) * scale;
        for (size_t i = 0; i < line.cps.size(); ++i) {
            const int cp = line.cps[i];
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBox(&f, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0 && gw < 4096 && gh < 4096) {
                const int ox = int(std::lround(x)) + x0, oy = int(std::lround(baseline)) + y0;
                const int bx0 = std::max(0, ox), by0 = std::max(0, oy);
                const int bx1 = std::min(width, ox + gw), by1 = std::min(height, oy + gh);
                if (bx0 < bx1 && by0 < by1) {
                    placed.push_back({cp, ox, oy, gw, gh});
                    inkX0 = std::min(inkX0, bx0);
                    inkY0 = std::min(inkY0, by0);
                    inkX1 = std::max(inkX1, bx1);
                    inkY1 = std::max(inkY1, by1);
                }
            }
            x += Advance(f, scale, cp, i + 1 < line.cps.size() ? line.cps[i + 1] : 0);
        }
    }
    // A picture no one else holds is drawn again in place, only its painted box cleared: a renderer
    // keeps the texture and sends it only what changed, and no bitmap is made and cleared whole.
    std::shared_ptr<Bitmap> bitmap;
    if (text.cache && text.cache.use_count() == 1 && text.cache->width == width &&
        text.cache->height == height && text.cache->pixels.size() == size_t(width) * size_t(height)) {
        bitmap = std::move(text.cache);
        const int x0 = std::clamp(text.cachePainted[0], 0, width),
                  x1 = std::clamp(text.cachePainted[2], x0, width);
        const int y0 = std::clamp(text.cachePainted[1], 0, height),
                  y1 = std::clamp(text.cachePainted[3], y0, height);
        for (int y = y0; y < y1; ++y) std::fill_n(&bitmap->At(x0, y), x1 - x0, 0u);
    } else {
        bitmap = std::make_shared<Bitmap>(width, height);
    }
    const int outline = int(std::ceil(outlineWidth));
    const int sx = int(std::lround(shadowOffset.x)), sy = int(std::lround(-shadowOffset.y));
    const bool hasShadow = sx != 0 || sy != 0;
    const int ink[4] = {inkX0, inkY0, inkX1, inkY1};
    int painted[4] = {0, 0, 0, 0};
    if (!placed.empty()) Paint(text, placed, ink, outline, sx, sy, hasShadow, f, scale, *bitmap, painted);
    static std::atomic<uint32_t> versions = 0;  // labels may be rasterised on several threads at once
    bitmap->version = ++versions;
    text.cache = std::move(bitmap);
    text.cacheKey = std::move(key);
    std::copy(painted, painted + 4, text.cachePainted);
    std::copy(painted, painted + 4, text.cache->inkBox);
    if (outline > 0 && std::any_of(cps.begin(), cps.end(), [](int cp) { return cp >= '0' && cp <= '9'; }))
        ExpectDigits(f, scale, outline);
    return true;
}

bool PrepareGlyphs() {
    Expected style{};
    Placed next{};
    {
        std::lock_guard<std::mutex> lock(glyphsMutex);
        auto missing = [&](const Expected& e) {
            for (int cp = '0'; cp <= '9'; ++cp) {
                if (glyphs.count(GlyphKey{e.face, e.scale, cp, e.outline})) continue;
                int x0, y0, x1, y1;
                stbtt_GetCodepointBitmapBox(e.face, cp, e.scale, e.scale, &x0, &y0, &x1, &y1);
                const Placed p{cp, 0, 0, x1 - x0, y1 - y0};
                if (p.width <= 0 || p.height <= 0 || p.width > GLYPH_KEPT_SIDE || p.height > GLYPH_KEPT_SIDE)
                    continue;
                next = p;
                return true;
            }
            return false;
        };
        auto it = std::find_if(expected.begin(), expected.end(), missing);
        if (it == expected.end()) return false;
        style = *it;
    }
    GlyphFor(*style.face, style.scale, next, style.outline);
    return true;
}

}  // namespace engine::text
