#include "engine/backends/web/WebHost.h"

#include <emscripten.h>

#include "engine/Log.h"

namespace engine::web {

namespace {

// clang-format off
// As a link the player taps: a web page in a new tab (an installed app's opens in the browser), a
// mail link in the mail program, the page staying where it is.
EM_JS(int, timberfit_open_url, (const char* url, int newTab), {
    try {
        const link = document.createElement("a");
        link.href = UTF8ToString(url);
        if (newTab) {
            link.target = "_blank";
            link.rel = "noopener";
        }
        link.click();
        return 1;
    } catch (e) {
        return 0;
    }
});

// Only Android's browsers hand the store's own scheme to the store.
EM_JS(int, timberfit_opens_store_links, (), {
    return /Android/i.test(navigator.userAgent) ? 1 : 0;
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
// Answers whether the share sheet was asked; a failure other than the player's cancelling comes back
// through timberfit_share_failed.
EM_JS(int, timberfit_share, (const char* text), {
    const value = UTF8ToString(text);
    if (!navigator.share) return 0;
    const data = value.startsWith("https:") || value.startsWith("http:") ? {url: value} : {text: value};
    try {
        if (navigator.canShare && !navigator.canShare(data)) return 0;
        navigator.share(data).catch((e) => {
            if (e && e.name === "AbortError") return;
            console.warn("share: " + e);
            _timberfit_share_failed();
        });
        return 1;
    } catch (e) {
        console.warn("share: " + e);
        return 0;
    }
});
// clang-format on

WebHost* sharing = nullptr;

}  // namespace

bool WebHost::OpenURL(const std::string& url) {
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // As on the desktop: only what a browser or mail program handles.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "market") return false;
    // Elsewhere the store's scheme opens nothing, and the game falls back to the store's web page.
    if (scheme == "market" && !timberfit_opens_store_links()) return false;
    if (!timberfit_open_url(url.c_str(), scheme == "http" || scheme == "https")) {
        log::Warning("cannot open " + url);
        return false;
    }
    return true;
}

void WebHost::SetClipboard(const std::string& text) {
    timberfit_set_clipboard(text.c_str());
}

WebHost::~WebHost() {
    if (sharing == this) sharing = nullptr;
}

void WebHost::Share(const std::string& text, const std::string& copiedToast) {
    sharedText = text;
    sharedToast = copiedToast;
    sharing = this;
    if (!timberfit_share(text.c_str())) IHost::Share(text, copiedToast);
}

void WebHost::ShareFailed() {
    IHost::Share(sharedText, sharedToast);
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_share_failed() {
    if (engine::web::sharing) engine::web::sharing->ShareFailed();
}
