#include "platform/UIAnchor.h"

#include <algorithm>
#include <cmath>

#include "ads/AdMediation.h"
#include "engine/Engine.h"
#include "engine/Node.h"

int UIAnchor::GetBannerHeightInPixel() {
    const engine::ScreenInfo& screen = engine::Engine::Get().Screen();
    return BannerHeightInPixel(screen.height, screen.dpi);
}

int UIAnchor::BannerHeightInPixel(int screenHeight, float dpi) {
    const int s = int(std::lround(dpi / 160.0f));
    const int base = screenHeight <= 400 * s ? 32 : screenHeight > 720 * s ? 90 : 50;
    return s * base + 50;
}

float UIAnchor::RaisedY(int bannerHeight) {
    return std::clamp(float(bannerHeight) + BANNER_MARGIN, REST_Y, MAX_Y);
}

void UIAnchor::Start() {
    if (engine::Node* panel = bot.Get()) panel->anchoredPosition = {0.0f, REST_Y};
}

void UIAnchor::Update() {
    if (isSetPos || !AdMediation::IsBannerOnScreen()) return;
    isSetPos = true;
    if (engine::Node* panel = bot.Get()) panel->anchoredPosition = {0.0f, RaisedY(GetBannerHeightInPixel())};
}
