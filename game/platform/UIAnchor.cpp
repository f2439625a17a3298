/*
 * Raises a screen's bottom panel once, when a banner advert is first found on screen. Start puts
 * the panel at its resting height, and Update then polls for the banner. The raise is the lower of
 * two heights: one from the estimated banner size, and one at which the panel's children would
 * touch the node above.
 */
#include "platform/UIAnchor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ads/AdMediation.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// A rectangle's top and bottom edges in world units (the screens' rectangles are not rotated).
float WorldTop(const engine::Node& n) {
    return n.TransformPoint(n.RectMin() + engine::Vec2{0.0f, n.Size().y}).y;
}

float WorldBottom(const engine::Node& n) {
    return n.TransformPoint(n.RectMin()).y;
}

}  // namespace

int UIAnchor::GetBannerHeightInPixel() {
    const engine::ScreenInfo& screen = engine::Engine::Get().Screen();
    return BannerHeightInPixel(screen.height, screen.dpi);
}

// At 480 dpi s is 3, so a 2400-pixel screen exceeds 720 * 3 = 2160, takes base 90 and yields 320;
// RaisedY turns that into 370.
int UIAnchor::BannerHeightInPixel(int screenHeight, float dpi) {
    const int s = int(std::lround(dpi / 160.0f));
    const int base = screenHeight <= 400 * s ? 32 : screenHeight > 720 * s ? 90 : 50;
    return s * base + 50;
}

float UIAnchor::RaisedY(int bannerHeight) {
    return std::clamp(float(bannerHeight) + BANNER_MARGIN, REST_Y, MAX_Y);
}

float UIAnchor::HighestY(const engine::Node* panel, const engine::Node* middle) {
    if (!panel || !middle || !middle->ActiveInHierarchy()) return std::numeric_limits<float>::infinity();
    // The panel's own rectangle may reach above what it shows; its children are what is seen.
    float top = -std::numeric_limits<float>::infinity();
    for (const auto& child : panel->Children()) {
        if (child->ActiveInHierarchy()) top = std::max(top, WorldTop(*child));
    }
    // With no active child, top is still minus infinity, so the panel's own rectangle stands in.
    if (!std::isfinite(top)) top = WorldTop(*panel);
    const float parentScale = panel->Parent() ? panel->Parent()->LossyScale().y : 1.0f;
    // Room is in world units and anchoredPosition in the parent's, hence the division: 100 world
    // units under a parent scaled 0.5 allow 200 more. An existing overlap counts as zero room.
    const float room = std::max(0.0f, WorldBottom(*middle) - top);
    return panel->anchoredPosition.y + (parentScale > 0.0f ? room / parentScale : 0.0f);
}

void UIAnchor::Start() {
    if (engine::Node* panel = bot.Get()) panel->anchoredPosition = {0.0f, REST_Y};
}

void UIAnchor::Update() {
    if (isSetPos || !AdMediation::IsBannerOnScreen()) return;
    // Set before the null check, so a missing panel ends the polling as well.
    isSetPos = true;
    engine::Node* panel = bot.Get();
    if (!panel) return;
    const float raised = RaisedY(GetBannerHeightInPixel());
    panel->anchoredPosition = {0.0f, std::min(raised, HighestY(panel, mid.Get()))};
}
