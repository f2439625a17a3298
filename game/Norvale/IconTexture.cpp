#include "Norvale/IconTexture.h"

#include <stb/stb_image.h>

namespace Norvale {

std::shared_ptr<const engine::Bitmap> IconTexture::Decode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > MAX_BYTES) return nullptr;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header alone tells the size; a hostile image never gets to allocate its claimed pixels.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return nullptr;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return nullptr;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        stbi_image_free(pixels);
        return nullptr;
    }
    auto bitmap = std::make_shared<engine::Bitmap>(width, height);
    for (size_t i = 0; i < bitmap->pixels.size(); ++i) {
        const stbi_uc* p = pixels + i * 4;
        bitmap->pixels[i] = engine::Bitmap::Pack(p[0], p[1], p[2], p[3]);
    }
    stbi_image_free(pixels);
    return bitmap;
}

}  // namespace Norvale
