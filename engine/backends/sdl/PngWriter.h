#pragma once

#include <SDL.h>

#include <string>

namespace engine::sdl {

// Writes a surface of any pixel format as an 8-bit RGB PNG (screenshots carry no alpha), straight to
// `path`. False with the reason in `error`.
bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine::sdl
