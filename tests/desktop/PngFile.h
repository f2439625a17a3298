#pragma once

#include <SDL.h>
#include <stb/stb_image.h>

#include <cstring>
#include <string>

namespace desktoptest {

// A PNG file as an RGB24 surface, or nullptr when it cannot be read; the caller frees it.
inline SDL_Surface* LoadPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!pixels) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; surface && y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, pixels + size_t(y) * w * 3,
                    size_t(w) * 3);
    stbi_image_free(pixels);
    return surface;
}

}  // namespace desktoptest
