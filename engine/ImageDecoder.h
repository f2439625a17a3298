#pragma once

#include <optional>
#include <string_view>

#include "engine/Bitmap.h"

// The one decoder of images that come from outside the game (downloaded or cached icons). PNG only:
// the signature and the header's size are checked before a pixel is decoded. The desktop build
// decodes with the system's libpng; another build may give these functions its own definition
// (the browser's decoder, or libpng compiled for it) without its callers knowing.
namespace engine::image {

struct PngSize {
    int width = 0;
    int height = 0;
};

// The size that a PNG's header claims; nullopt when the bytes do not start with the PNG signature
// and a well-formed IHDR chunk. Reads 33 bytes at most.
std::optional<PngSize> ReadPngSize(std::string_view bytes);

// The image as RGBA with straight alpha (16-bit channels scaled to 8, palettes and grey expanded,
// interlacing undone); nullopt when the bytes are not a PNG, claim more than maxSide pixels a side,
// or are damaged anywhere up to the end of the image data.
std::optional<Bitmap> DecodePng(std::string_view bytes, int maxSide);

}  // namespace engine::image
