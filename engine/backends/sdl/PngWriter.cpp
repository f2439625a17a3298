/*
 * Saves an SDL surface as a PNG through stb_image_write, converting it to RGB24 first if needed.
 */
#include "engine/backends/sdl/PngWriter.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace engine::sdl {

bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (!surface) {
        error = "no picture";
        return false;
    }
    // A surface already in RGB24 is used as it is, so rgb is freed below only when it is a copy.
    SDL_Surface* rgb = surface->format->format == SDL_PIXELFORMAT_RGB24
                           ? surface
                           : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) {
        error = SDL_GetError();
        return false;
    }
    const bool locked = SDL_MUSTLOCK(rgb);
    if (locked) SDL_LockSurface(rgb);
    errno = 0;
    const bool ok = stbi_write_png(path.c_str(), rgb->w, rgb->h, 3, rgb->pixels, rgb->pitch) != 0;
    // Saved at once, since unlocking or freeing could change errno.
    const int why = errno;
    if (locked) SDL_UnlockSurface(rgb);
    if (rgb != surface) SDL_FreeSurface(rgb);
    if (!ok) error = "cannot write " + path + (why ? std::string(": ") + std::strerror(why) : std::string());
    return ok;
}

}  // namespace engine::sdl
