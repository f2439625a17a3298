#pragma once

#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/render/Toast.h"

// The page's host services: URLs open in a new tab, the clipboard is the browser's (where the page
// may write it), and a toast is drawn over the canvas by the renderer's overlay.
namespace engine::web {

class WebHost : public IHost {
  public:
    WebHost() = default;
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;
    bool OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    void ShowToast(const std::string& text) override { toast.Show(text); }
    // The browser's share sheet (the Web Share API) where it has one.
    void Share(const std::string& text, const std::string& copiedToast) override;
    // The share sheet failed (not cancelled by the player): copied and said instead.
    void ShareFailed();
    // A page cannot ask which applications are installed.
    bool IsAppInstalled(const std::string&) override { return false; }

    void DrawOverlay(std::vector<DrawQuad>& out, double seconds) { toast.DrawOverlay(out, seconds); }

  private:
    render::Toast toast;
    std::string sharedText, sharedToast;
};

}  // namespace engine::web
