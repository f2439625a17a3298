#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bitmap.h"
#include "engine/Object.h"

// The one decoder of images that come from outside the game (downloaded or cached icons). PNG only:
// the signature and the header's size are checked before a pixel is decoded. The desktop build
// decodes with the system's libpng (ImageDecoderPng.cpp); the page with the browser's own decoder,
// which only answers later (backends/web/WebImageDecoder.cpp). Callers use DecodePngAsync and do
// not know which.
namespace engine {
class Component;
}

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
// or are damaged anywhere up to the end of the image data. The desktop build's only: the page has
// no decoder that answers at once.
std::optional<Bitmap> DecodePng(std::string_view bytes, int maxSide);

using DecodeDone = std::function<void(std::optional<Bitmap>)>;

// DecodePng's answer, delivered the way a timed task of `host` is: on the frame thread in a later
// frame, never inside this call, and not at all when the host is destroyed or deactivated before.
// What fails the header's checks is refused before any decoder sees it. Without a host or a live
// engine nothing happens.
void DecodePngAsync(Component* host, std::string bytes, int maxSide, DecodeDone done);

// For the definitions of DecodePngAsync: the header's verdict (nullopt: refuse without decoding).
std::optional<PngSize> CheckPngHeader(std::string_view bytes, int maxSide);
// Hands `result` to `done` as DecodePngAsync promises, unless host has changed since `epoch`.
void DeliverDecoded(const Ref<Component>& host, uint32_t epoch, std::optional<Bitmap> result, DecodeDone done);

}  // namespace engine::image
