/*
 * Decodes icon bytes as PNG, refusing empty or oversized input first, and returns a shared
 * read-only bitmap or nullptr on failure.
 */
#include "Norvale/IconTexture.h"

#include "engine/ImageDecoder.h"

namespace Norvale {

std::shared_ptr<const engine::Bitmap> IconTexture::Decode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > MAX_BYTES) return nullptr;
    auto bitmap = engine::image::DecodePng(bytes, MAX_SIDE);
    if (!bitmap) return nullptr;
    return std::make_shared<const engine::Bitmap>(std::move(*bitmap));
}

}  // namespace Norvale
