#pragma once

#include <string>

#include "engine/Math.h"

// Text labels rasterised with stb_truetype into each label's cached bitmap, on every backend.
namespace engine {
class Text;
}

namespace engine::text {

// Loads the regular and bold faces (bold may be empty: the regular face is used). False when the
// regular face cannot be read.
bool LoadFonts(const std::string& regularPath, const std::string& boldPath);
bool FontsLoaded();
// The first readable font of the usual system places, or "" (bold selects the bold face).
std::string FindSystemFont(bool bold);
// Brings text.cache up to date for a rectangle of `size` layout units; false when there is no font.
// Labels are independent: different ones may be rasterised on different threads at once.
bool Rasterize(Text& text, Vec2 size);
// Makes ahead one glyph a label is likely to show next (another digit of a label showing a number,
// at its size), for a frame with time to spare; false when there is none left to make.
bool PrepareGlyphs();
// Whether text.cache already shows the label at `size` (Rasterize would do nothing).
bool UpToDate(const Text& text, Vec2 size);

}  // namespace engine::text
