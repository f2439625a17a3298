#include "art/Bevel.h"
#include "art/Painters.h"

#include <vector>

#include "engine/Parallel.h"

// The surfaces around play: the screen background of wooden planks, the curtain of scene changes,
// dialog panels and banners, buttons and progress bars.
namespace game::art {

namespace {

// Planks across the whole screen, painted small (they are soft wood, not detail) and stretched.
// Opaque everywhere, so each pixel is worked out and written once, the rows shared among threads:
// the background is the largest picture the first frame waits for.
PaintedSprite Planks(const WoodGrain& grain, const std::string& name, int w, int h, int planks, Rgba base,
                     bool vertical, float vignette) {
    auto bitmap = std::make_shared<engine::Bitmap>(w, h);
    const float across = float(vertical ? w : h) / float(planks);
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    auto rows = [&](int first, int end) {
        for (int py = first; py < end; ++py) {
            for (int px = 0; px < w; ++px) {
                const float x = float(px) + 0.5f, y = float(py) + 0.5f;
                const float along = vertical ? x : y;
                const int index = int(along / across);
                const float inPlank = along - float(index) * across;
                // Each plank its own cut of the grain and a slightly different tone.
                const float tone = 1.0f + 0.06f * float((index * 7) % 5 - 2) / 2.0f;
                const float gx = vertical ? y * 1.4f : x * 1.4f,
                            gy = (vertical ? x : y) * 1.4f + float(index) * 71.0f;
                Rgba c = Shade(grain.Wood(base, gx + float(index) * 113.0f, gy, 0.75f), tone);
                // Dark seams with a lit lip above each.
                const float seam = std::min(inPlank, across - inPlank);
                if (seam < 1.2f)
                    c = Shade(c, 0.45f + 0.3f * seam);
                else if (inPlank < 3.0f)
                    c = Shade(c, 1.08f);
                const float dx = x / float(w) - 0.5f, dy = y / float(h) - 0.5f;
                c = Shade(c, 1.0f - vignette * (dx * dx * 1.6f + dy * dy * 1.2f));
                bitmap->At(px, py) = engine::Bitmap::Pack(byte(c.r), byte(c.g), byte(c.b), 255);
            }
        }
    };
    constexpr int BANDS = 4;
    engine::RunParallel(BANDS, [&](size_t band) { rows(int(band) * h / BANDS, (int(band) + 1) * h / BANDS); });
    bitmap->version = 1;
    return {name, bitmap};
}

PaintedSprite Button(const WoodGrain& grain, const std::string& name, Rgba base, bool wood) {
    const int w = 200, h = 120;
    Raster r(w, h);
    const float lip = 10.0f, cx = w * 0.5f;
    BoxShadow(r, cx, h * 0.5f + 4.0f, w * 0.5f - 6.0f, h * 0.5f - 8.0f, 34.0f, 5.0f, Hex(0x1E0F06, 0.45f));
    BevelStyle under;
    under.base = Shade(base, 0.62f);
    under.radius = 34.0f;
    under.bevel = 6.0f;
    under.light = 0.2f;
    under.topGlow = 0.0f;
    BevelBox(r, wood ? &grain : nullptr, cx, h * 0.5f, w * 0.5f - 6.0f, h * 0.5f - 8.0f, under);
    BevelStyle face;
    face.base = base;
    face.radius = 32.0f;
    face.bevel = 12.0f;
    face.light = 0.4f;
    face.topGlow = 0.14f;
    face.contrast = wood ? 1.0f : 0.35f;
    face.grainX = 40.0f;
    BevelBox(r, &grain, cx, h * 0.5f - lip * 0.5f, w * 0.5f - 8.0f, h * 0.5f - 10.0f - lip * 0.5f, face);
    return {name, r.ToBitmap(), 50.0f, 1.0f};
}

PaintedSprite Bar(const std::string& name, Rgba base, bool recessed) {
    Raster r(64, 32);
    BevelStyle style;
    style.base = base;
    style.radius = 15.0f;
    style.bevel = 6.0f;
    style.light = recessed ? 0.5f : 0.35f;
    style.recessed = recessed;
    style.topGlow = recessed ? 0.0f : 0.2f;
    BevelBox(r, nullptr, 32, 16, 31, 15, style);
    return {name, r.ToBitmap(), 15.0f, 1.0f};
}

}  // namespace

void PaintBackground(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Planks(grain, "background", 360, 640, 9, Hex(0xB07A4C), false, 0.55f));
}

void PaintCurtain(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Planks(grain, "curtain", 270, 480, 5, Hex(0x6B4127), true, 0.7f));
}

void PaintPanels(const WoodGrain& grain, SpriteList& out) {
    // The dialog panel: light maple in a bevelled walnut rim, sliced with wide borders at half
    // resolution so any size keeps its corners.
    {
        const int size = 200;
        Raster r(size, size);
        const float h = size * 0.5f;
        BoxShadow(r, h, h + 3, h - 4, h - 4, 36, 4, Hex(0x1A0C04, 0.5f));
        BevelStyle rim;
        rim.base = Hex(0x7A4826);
        rim.radius = 36;
        rim.bevel = 14;
        rim.light = 0.38f;
        rim.grainScale = 1.4f;
        BevelBox(r, &grain, h, h, h - 4, h - 6, rim);
        BevelStyle face;
        face.base = Hex(0xEBCB98);
        face.radius = 22;
        face.bevel = 8;
        face.light = 0.45f;
        face.recessed = true;
        face.contrast = 0.3f;  // the middle is stretched: strong rings would smear
        face.topGlow = 0.05f;
        face.grainScale = 0.7f;
        BevelBox(r, &grain, h, h - 1, h - 22, h - 24, face);
        out.push_back({"dialog_panel", r.ToBitmap(), 60.0f, 0.5f});
    }
    // The home screen's sign: a broad board of honey wood pinned with two pegs.
    {
        Raster r(240, 160);
        BoxShadow(r, 120, 84, 114, 72, 28, 6, Hex(0x1A0C04, 0.5f));
        BevelStyle board;
        board.base = Hex(0xC07838);
        board.radius = 28;
        board.bevel = 14;
        board.light = 0.42f;
        board.topGlow = 0.12f;
        board.grainScale = 0.8f;
        board.grainX = 20;
        BevelBox(r, &grain, 120, 78, 114, 72, board);
        for (float px : {34.0f, 206.0f}) {
            r.Fill(
                px - 10, 14, px + 10, 34, [px](float x, float y) { return Circle(x, y, px, 24, 7); },
                [](float x, float y, float) {
                    return Mix(Hex(0xE8D2A8), Hex(0x6A4426), std::clamp((x + y) / 60.0f - 0.3f, 0.0f, 1.0f));
                });
        }
        out.push_back({"title_sign", r.ToBitmap(), 56.0f, 1.0f});
    }
    // The title banner across a panel's top.
    {
        Raster r(200, 90);
        BoxShadow(r, 100, 48, 94, 36, 20, 4, Hex(0x1A0C04, 0.45f));
        BevelStyle banner;
        banner.base = Hex(0xD8662E);
        banner.radius = 20;
        banner.bevel = 10;
        banner.light = 0.4f;
        banner.topGlow = 0.15f;
        banner.contrast = 0.6f;
        BevelBox(r, &grain, 100, 44, 94, 36, banner);
        out.push_back({"dialog_title", r.ToBitmap(), 44.0f, 1.0f});
    }
    // An inset inside a dialog: a sunk field of paler wood for lists and prices.
    {
        Raster r(128, 128);
        BevelStyle inset;
        inset.base = Hex(0xD9B47E);
        inset.radius = 20;
        inset.bevel = 8;
        inset.light = 0.5f;
        inset.recessed = true;
        inset.contrast = 0.4f;
        inset.topGlow = 0.0f;
        BevelBox(r, &grain, 64, 64, 62, 62, inset);
        out.push_back({"dialog_inset", r.ToBitmap(), 32.0f, 1.0f});
    }
    // The plate a promoted game's icon sits on: dark walnut with a sunk middle.
    {
        Raster r(128, 128);
        BoxShadow(r, 64, 67, 60, 60, 22, 4, Hex(0x1A0C04, 0.45f));
        BevelStyle plate;
        plate.base = Hex(0x6A3F22);
        plate.radius = 22;
        plate.bevel = 10;
        plate.light = 0.4f;
        plate.grainX = 60;
        BevelBox(r, &grain, 64, 63, 60, 60, plate);
        BevelStyle well;
        well.base = Hex(0x3E2414);
        well.radius = 14;
        well.bevel = 6;
        well.light = 0.45f;
        well.recessed = true;
        well.topGlow = 0.0f;
        BevelBox(r, nullptr, 64, 63, 46, 46, well);
        out.push_back({"promo_frame", r.ToBitmap()});
    }
    // The long groove the tray's pieces wait in.
    {
        Raster r(128, 128);
        BevelStyle groove;
        groove.base = Hex(0x3B2212, 0.45f);
        groove.radius = 40;
        groove.bevel = 12;
        groove.light = 0.55f;
        groove.recessed = true;
        groove.outline = 0.0f;
        groove.topGlow = 0.0f;
        BevelBox(r, nullptr, 64, 64, 62, 62, groove);
        out.push_back({"tray_groove", r.ToBitmap(), 48.0f, 1.0f});
    }
    // Backdrop of the score and coin labels: a dark, soft pill.
    {
        Raster r(96, 64);
        r.Fill(
            0, 0, 96, 64, [](float x, float y) { return RoundBox(x, y, 48, 32, 46, 30, 30); },
            [](float, float y, float) { return Mix(Hex(0x2C170A, 0.55f), Hex(0x2C170A, 0.4f), y / 64.0f); });
        out.push_back({"label_panel", r.ToBitmap(), 30.0f, 1.0f});
    }
}

void PaintButtons(const WoodGrain& grain, SpriteList& out) {
    out.push_back(Button(grain, "button_green", Hex(0x6FAE3A), false));
    out.push_back(Button(grain, "button_orange", Hex(0xEE8C2A), false));
    out.push_back(Button(grain, "button_blue", Hex(0x3E8FC0), false));
    out.push_back(Button(grain, "button_red", Hex(0xD14B36), false));
    out.push_back(Button(grain, "button_wood", Hex(0xC68A50), true));
    out.push_back(Bar("slider_track", Hex(0x4A2A16), true));
    out.push_back(Bar("slider_fill", Hex(0x8CC44A), false));
    // Round buttons for icons: wood for pause, settings and sound; red for closing a dialog.
    for (bool red : {false, true}) {
        Raster r(128, 128);
        BoxShadow(r, 64, 68, 58, 58, 58, 4, Hex(0x1A0C04, 0.45f));
        BevelStyle disc;
        disc.base = red ? Hex(0xD24A36) : Hex(0xC98B4F);
        disc.radius = 58;
        disc.bevel = 14;
        disc.light = 0.42f;
        disc.topGlow = 0.12f;
        disc.contrast = red ? 0.35f : 1.0f;
        disc.grainX = 80;
        BevelBox(r, &grain, 64, 63, 58, 58, disc);
        out.push_back({red ? "button_close" : "button_round", r.ToBitmap()});
    }
}

}  // namespace game::art
