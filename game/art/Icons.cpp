/*
 * Draws pictures from signed distances, negative inside a shape, in layers where a later one
 * covers an earlier: shadow, dark rim, then fill. PaintIcons walks a table of named shapes and
 * sends its share through Glyph, which gives them one common look. PaintEmblems runs painters that
 * choose their own colours, such as the coin and the gold star. Field keeps a shape's distances so
 * that the layers need not work them out again. Shape coordinates are written for a 128-pixel
 * canvas with y pointing down, so they do not follow a change of ICON.
 */
#include "art/Bevel.h"
#include "art/Painters.h"

// Icons: cream glyphs with a dark rim and a drop shadow, so they read on any wood; the coin and the
// trophy in gold.
namespace game::art {

namespace {

constexpr int ICON = 128;
const Rgba CREAM = Hex(0xFFF3DC);
const Rgba CREAM_LOW = Hex(0xF1D9B0);
const Rgba RIM = Hex(0x4A2812);

using Distance = std::function<float(float, float)>;

// A shape's distances sampled once at every pixel centre, so its shadow, rim and fill reuse them.
class Field {
  public:
    explicit Field(const Distance& shape) : values(size_t(ICON) * ICON) {
        for (int y = 0; y < ICON; ++y)
            for (int x = 0; x < ICON; ++x)
                values[size_t(y) * ICON + size_t(x)] = shape(float(x) + 0.5f, float(y) + 0.5f);
    }
    // The distance at a pixel centre; outside the bitmap the shape is far away.
    float operator()(float x, float y) const {
        // The sign is tested on the floats because int(-0.5f) is 0 and would pass for the first
        // column. Lookups snap to a whole pixel, so callers shift a field by whole pixels, such as
        // the 4 of a shadow.
        const int ix = int(x), iy = int(y);
        if (x < 0 || y < 0 || ix >= ICON || iy >= ICON) return 1e6f;
        return values[size_t(iy) * ICON + size_t(ix)];
    }

  private:
    std::vector<float> values;
};

// A glyph: shadow, dark rim, cream fill lit from the top.
PaintedSprite Glyph(const std::string& name, const Distance& shape, float rim = 4.0f) {
    const Field field(shape);
    Raster r(ICON, ICON);
    // Reading the field 4 pixels higher up makes the shadow fall 4 pixels lower; taking off the
    // rim makes it as wide as the rimmed glyph.
    r.Shadow(0, 0, ICON, ICON, 3.0f, Hex(0x1A0C04, 0.45f),
             [&](float x, float y) { return field(x, y - 4.0f) - rim; });
    // Subtracting the rim moves the zero line outwards by that many pixels. The fill then covers
    // the middle, so only the band around it stays dark.
    r.Fill(
        0, 0, ICON, ICON, [&](float x, float y) { return field(x, y) - rim; },
        [](float, float, float) { return RIM; });
    r.Fill(0, 0, ICON, ICON, field,
           [](float, float y, float) { return Mix(CREAM, CREAM_LOW, y / float(ICON)); });
    return {name, r.ToBitmap()};
}

// The smaller distance is negative when the point lies in either shape.
float Union(float a, float b) {
    return std::min(a, b);
}
// Negating b swaps its inside and outside, so only points in a and not in b stay negative: a = -5
// with b = -3 gives 3, which is outside.
float Cut(float a, float b) {
    return std::max(a, -b);
}

// The slash across a switched-off icon, with a gap cut around it.
Distance Off(Distance on) {
    // The gap is cut before the slash is joined on, or it would remove the slash too. Radii of 14
    // and 6 leave 8 pixels on either side, which the 4-pixel rims of slash and icon fill with
    // dark.
    return [on](float x, float y) {
        const float slash = Capsule(x, y, 30, 26, 98, 102, 6);
        const float gap = Capsule(x, y, 30, 26, 98, 102, 14);
        return Union(Cut(on(x, y), gap), slash);
    };
}

float MusicNote(float x, float y) {
    // Each stem ends at the height of its head's centre, 92 and 82, and lies along the head's
    // right side, so the parts join without a notch.
    const float heads = Union(Circle(x, y, 44, 92, 14), Circle(x, y, 90, 82, 14));
    const float stems = Union(RoundBox(x, y, 54, 60, 4.5f, 32, 2), RoundBox(x, y, 100, 50, 4.5f, 32, 2));
    const float beam = Polygon(x, y, {{50, 26}, {104, 14}, {104, 32}, {50, 44}});
    return Union(Union(heads, stems), beam);
}

float Speaker(float x, float y) {
    const float body =
        Union(RoundBox(x, y, 34, 64, 12, 16, 3), Polygon(x, y, {{36, 50}, {64, 26}, {64, 102}, {36, 78}}));
    const float waves = Union(Arc(x, y, 66, 64, 22, 8, -0.9f, 0.9f), Arc(x, y, 66, 64, 40, 8, -0.85f, 0.85f));
    return Union(body, waves);
}

float Gear(float x, float y) {
    const float dx = x - 64, dy = y - 64;
    const float angle = std::atan2(dy, dx), radius = Length(dx, dy);
    // The cosine peaks eight times in a turn, once per tooth. Tripling and clamping it flattens
    // tips and valleys, so the outer radius moves between 32 and 48.
    const float teeth = 40.0f + 8.0f * std::clamp(3.0f * std::cos(angle * 8.0f), -1.0f, 1.0f);
    // The second term is positive within 18 pixels of the centre, which leaves the hole.
    return std::max(radius - teeth, 18.0f - radius);
}

float Arrow(float x, float y, bool clockwise) {
    const float ring = Arc(x, y, 64, 66, 34, 12, clockwise ? -0.6f : 0.9f, clockwise ? 3.8f + 0.0f : 5.3f);
    const float head = clockwise ? Polygon(x, y, {{84, 18}, {106, 44}, {76, 50}})
                                 : Polygon(x, y, {{44, 18}, {22, 44}, {52, 50}});
    return Union(ring, head);
}

PaintedSprite Coin() {
    Raster r(ICON, ICON);
    r.Shadow(0, 0, ICON, ICON, 3, Hex(0x1A0C04, 0.4f),
             [](float x, float y) { return Circle(x, y, 64, 68, 54); });
    r.Fill(
        0, 0, ICON, ICON, [](float x, float y) { return Circle(x, y, 64, 64, 56); },
        [](float, float, float) { return Hex(0x8A5A0C); });
    // One style serves both discs: the second changes colour, size and direction but keeps the
    // light, sheen and outline set here. The raised disc of 53 leaves 3 pixels of the dark one
    // showing around it.
    BevelStyle gold;
    gold.base = Hex(0xF6C33C);
    gold.radius = 54;
    gold.bevel = 10;
    gold.light = 0.5f;
    gold.topGlow = 0.15f;
    gold.outline = 0.2f;
    BevelBox(r, nullptr, 64, 64, 53, 53, gold);
    gold.base = Hex(0xE9A923);
    gold.radius = 38;
    gold.bevel = 6;
    gold.recessed = true;
    BevelBox(r, nullptr, 64, 64, 38, 38, gold);
    // A leaf stamped in the middle: this game's mint mark.
    r.Fill(
        0, 0, ICON, ICON,
        [](float x, float y) {
            // The larger distance keeps only the overlap of two circles, a pointed lens; their
            // centres are about 29 pixels apart, so it is some 23 wide.
            const float leaf = std::max(Circle(x, y, 52, 72, 26), Circle(x, y, 76, 56, 26));
            return Union(leaf, Capsule(x, y, 46, 82, 58, 70, 2.5f));
        },
        [](float, float y, float) { return Mix(Hex(0xFFE79A), Hex(0xF4C04A), (y - 40) / 50); });
    return {"coin", r.ToBitmap()};
}

PaintedSprite Trophy() {
    Raster r(ICON, ICON);
    auto cup = [](float x, float y) {
        // The box reaches down to y = 34 and takes off the top of the circle. The lip ends at 28,
        // and the 3-pixel rims of both parts fill the 6 pixels between as a dark line.
        const float bowl = Cut(Circle(x, y, 64, 38, 34), RoundBox(x, y, 64, 10, 40, 24, 0));
        const float rim = RoundBox(x, y, 64, 22, 38, 6, 3);
        const float handles =
            Union(Arc(x, y, 30, 44, 14, 7, 1.4f, 4.8f), Arc(x, y, 98, 44, 14, 7, -1.7f, 1.7f));
        const float stem = Polygon(x, y, {{56, 72}, {72, 72}, {76, 96}, {52, 96}});
        const float base = RoundBox(x, y, 64, 104, 28, 8, 3);
        return Union(Union(Union(bowl, rim), Union(handles, stem)), base);
    };
    const Field field(cup);
    r.Shadow(0, 0, ICON, ICON, 3, Hex(0x1A0C04, 0.4f), [&](float x, float y) { return field(x, y - 4) - 3; });
    r.Fill(
        0, 0, ICON, ICON, [&](float x, float y) { return field(x, y) - 3; },
        [](float, float, float) { return Hex(0x7A4A08); });
    r.Fill(0, 0, ICON, ICON, field, [](float x, float y, float d) {
        // A soft vertical streak centred on x = 48, down to about a third of its strength 10
        // pixels to either side, and stopped at y = 70 so that it stays off the stem and foot.
        const float shine = std::exp(-std::pow((x - 48) / 10.0f, 2.0f)) * (y < 70 ? 0.35f : 0.0f);
        Rgba c = Mix(Hex(0xFFD54A), Hex(0xE09A1E), y / 110.0f);
        c = Mix(c, Hex(0xFFF6C8), shine);
        if (d > -2) c = Shade(c, 0.85f);
        return c;
    });
    return {"icon_trophy", r.ToBitmap()};
}

// Declared early because GoldStar needs it; the unnamed namespace further down is the same one, so
// this is the function defined there.
float Star(float x, float y);

// A star earned: gold like the trophy, with a bright ridge down its upper arms.
PaintedSprite GoldStar() {
    Raster r(ICON, ICON);
    const Field field(Star);
    r.Shadow(0, 0, ICON, ICON, 3, Hex(0x1A0C04, 0.45f), [&](float x, float y) { return field(x, y - 4) - 4; });
    r.Fill(
        0, 0, ICON, ICON, [&](float x, float y) { return field(x, y) - 4; },
        [](float, float, float) { return Hex(0x7A4A08); });
    r.Fill(0, 0, ICON, ICON, field, [](float x, float y, float d) {
        const float shine = std::exp(-std::pow((x - 56) / 9.0f, 2.0f)) * (y < 66 ? 0.4f : 0.0f);
        Rgba c = Mix(Hex(0xFFE066), Hex(0xE8A21E), (y - 20) / 90.0f);
        c = Mix(c, Hex(0xFFF8D0), shine);
        if (d > -2) c = Shade(c, 0.85f);
        return c;
    });
    return {"star_gold", r.ToBitmap()};
}

PaintedSprite PressMarker() {
    Raster r(ICON, ICON);
    // The absolute value turns the disc's edge into a ring 6 pixels to each side of radius 50,
    // from 44 to 56; the faint disc below ends where it starts.
    r.Fill(
        0, 0, ICON, ICON, [](float x, float y) { return std::fabs(Circle(x, y, 64, 64, 50)) - 6; },
        [](float, float, float) { return Hex(0xFFFFFF, 0.85f); });
    r.Fill(
        0, 0, ICON, ICON, [](float x, float y) { return Circle(x, y, 64, 64, 44); },
        [](float x, float y, float) { return Hex(0xFFFFFF, 0.25f * (1.0f - Length(x - 64, y - 64) / 50)); });
    // Dividing by 50 while the disc ends at 44 keeps the opacity above zero: 0.25 in the middle,
    // 0.03 at the edge.
    return {"guide_press", r.ToBitmap()};
}

PaintedSprite AppIcon(const WoodGrain& grain) {
    // At 64 pixels the icon gets the three by three board, and its bitmap is smaller than the
    // others here.
    return {"app_icon", PaintAppIcon(grain, 64)};
}

}  // namespace

void PaintEmblems(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Coin());
    out.push_back(Trophy());
    out.push_back(GoldStar());
    out.push_back(PressMarker());
    out.push_back(AppIcon(grain));
}

namespace {

float Star(float x, float y) {
    // Built on first use and then shared; C++ makes that safe when icon shares are painted on
    // several threads.
    static const std::vector<engine::Vec2> corners = [] {
        std::vector<engine::Vec2> star;
        for (int i = 0; i < 10; ++i) {
            // Starts at the top, as y points down, and steps 36 degrees between outer and inner
            // corners: (64, 20), then about (76, 51). The centre is at 68 because the lower points
            // reach only to about 107, which leaves the star balanced in the canvas.
            const float a = -engine::PI / 2 + float(i) * engine::PI / 5;
            const float rr = (i % 2 == 0) ? 48.0f : 21.0f;
            star.push_back({64 + std::cos(a) * rr, 68 + std::sin(a) * rr});
        }
        return star;
    }();
    return Polygon(x, y, corners.data(), corners.size());
}

struct IconShape {
    const char* name;
    Distance shape;
};

// Every glyph icon by name: switches (on and off), actions and states.
const std::vector<IconShape>& IconShapes() {
    static const std::vector<IconShape> shapes = {
        {"icon_pause",
         [](float x, float y) {
             return Union(RoundBox(x, y, 46, 64, 11, 34, 5), RoundBox(x, y, 82, 64, 11, 34, 5));
         }},
        {"icon_music_on", MusicNote},
        {"icon_music_off", Off(MusicNote)},
        {"icon_sound_on", Speaker},
        {"icon_sound_off", Off(Speaker)},
        {"icon_settings", Gear},
        {"icon_refresh", [](float x, float y) { return Arrow(x, y, true); }},
        {"icon_reset", [](float x, float y) { return Arrow(x, y, false); }},
        {"icon_home",
         [](float x, float y) {
             const float roof = Polygon(x, y, {{64, 18}, {112, 60}, {16, 60}});
             const float house = RoundBox(x, y, 64, 80, 32, 28, 3);
             // The door reaches 2 pixels below the house, so the cut opens through the bottom
             // edge.
             const float door = RoundBox(x, y, 64, 94, 9, 16, 3);
             return Cut(Union(roof, house), door);
         }},
        {"icon_close",
         [](float x, float y) {
             return Union(Capsule(x, y, 36, 36, 92, 92, 10), Capsule(x, y, 92, 36, 36, 92, 10));
         }},
        {"icon_back",
         [](float x, float y) {
             return Union(Capsule(x, y, 40, 64, 76, 30, 10), Capsule(x, y, 40, 64, 76, 98, 10));
         }},
        {"icon_hint",
         [](float x, float y) {
             const float bulb =
                 Union(Circle(x, y, 64, 50, 30), Polygon(x, y, {{46, 66}, {82, 66}, {76, 88}, {52, 88}}));
             const float screw = Union(RoundBox(x, y, 64, 96, 14, 4, 2), RoundBox(x, y, 64, 108, 10, 4, 2));
             return Union(bulb, screw);
         }},
        {"icon_video",
         [](float x, float y) {
             const float frame = RoundBox(x, y, 56, 64, 38, 30, 8);
             const float lens = Polygon(x, y, {{96, 64}, {118, 44}, {118, 84}});
             const float play = Polygon(x, y, {{46, 48}, {72, 64}, {46, 80}});
             return Union(Cut(frame, play), lens);
         }},
        {"icon_lock",
         [](float x, float y) {
             // From pi to two pi is the upper half, as y points down. The legs stand at 64 - 22 =
             // 42 and 64 + 22 = 86, carrying the arc's ends down into the body, whose top is at
             // 58.
             const float shackle = Arc(x, y, 64, 52, 22, 10, 3.14159f, 6.28318f);
             const float legs = Union(RoundBox(x, y, 42, 60, 5, 10, 0), RoundBox(x, y, 86, 60, 5, 10, 0));
             const float body = RoundBox(x, y, 64, 84, 36, 26, 8);
             const float hole = Union(Circle(x, y, 64, 80, 6), RoundBox(x, y, 64, 90, 3, 8, 1));
             return Union(Union(shackle, legs), Cut(body, hole));
         }},
        {"icon_star", Star},
        {"icon_play", [](float x, float y) { return Polygon(x, y, {{40, 26}, {100, 64}, {40, 102}}); }},
        // A ring with a gap and a bead: turned by its image node while something loads.
        {"icon_loading",
         [](float x, float y) {
             // The arc leaves about 1.08 radians open around angle 0, and the bead sits in that
             // opening at (104, 64).
             return Union(Arc(x, y, 64, 64, 40, 12, 0.4f, 5.6f), Circle(x, y, 64 + 40 * std::cos(0.0f), 64, 9));
         }},
        {"icon_plus",
         [](float x, float y) {
             return Union(Capsule(x, y, 64, 30, 64, 98, 11), Capsule(x, y, 30, 64, 98, 64, 11));
         }},
    };
    return shapes;
}

}  // namespace

// Shares are dealt in turn: of 5, part 0 takes entries 0, 5, 10 and 15. Calls for parts 0 to parts
// - 1 paint each icon once between them; a part outside that range adds nothing.
void PaintIcons(int part, int parts, SpriteList& out) {
    const auto& shapes = IconShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Testing parts first also keeps the remainder from dividing by zero.
        if (parts > 0 && int(i % size_t(parts)) == part) out.push_back(Glyph(shapes[i].name, shapes[i].shape));
    }
}

}  // namespace game::art
