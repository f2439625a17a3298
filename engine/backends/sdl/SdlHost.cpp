/*
 * Hands URLs and clipboard text to SDL and toasts to a single Toast, which ShowToast fills and
 * DrawOverlay turns into quads for the given time.
 */
#include "engine/backends/sdl/SdlHost.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine::sdl {

SdlHost::SdlHost() = default;

bool SdlHost::OpenURL(const std::string& url) {
    // The scheme is compared as written, so "HTTP:" is refused, and so is a URL without a colon,
    // whose scheme comes out empty.
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // Only schemes a browser or mail program handles; never a local program or file.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "market") return false;
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::Warning(std::string("cannot open ") + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlHost::SetClipboard(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

void SdlHost::ShowToast(const std::string& text) {
    toast.Show(text);
}

void SdlHost::DrawOverlay(std::vector<DrawQuad>& out, double seconds) {
    toast.DrawOverlay(out, seconds);
}

}  // namespace engine::sdl
