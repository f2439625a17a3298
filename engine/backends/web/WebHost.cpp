#include "engine/backends/web/WebHost.h"

#include <emscripten.h>

#include "engine/Log.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(int, timberfit_open_url, (const char* url), {
    try {
        // With noopener the browser answers null whether or not a tab opened.
        window.open(UTF8ToString(url), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, timberfit_set_clipboard, (const char* text), {
    const value = UTF8ToString(text);
    try {
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(value).catch((e) => console.warn("clipboard: " + e));
    } catch (e) {
        console.warn("clipboard: " + e);
    }
});
// clang-format on

}  // namespace

bool WebHost::OpenURL(const std::string& url) {
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // As on the desktop: only what a browser or mail program handles.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "market") return false;
    if (!timberfit_open_url(url.c_str())) {
        log::Warning("cannot open " + url);
        return false;
    }
    return true;
}

void WebHost::SetClipboard(const std::string& text) {
    timberfit_set_clipboard(text.c_str());
}

}  // namespace engine::web
