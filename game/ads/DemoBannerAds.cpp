/*
 * Keeps at most one banner strip on the ad canvas and answers the mediation layer about it.
 * ShowBanner builds the strip, rebuilds it when the other edge is asked for, or leaves it as it
 * is, then reports through the callback; HideBanner destroys it. Tweens run the icon and the
 * message rotation, so nothing here has to update the strip each frame.
 */
#include "ads/DemoBannerAds.h"

#include <memory>

#include "ads/AdCanvas.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace {

using engine::Color;

constexpr Color STRIP = Color::Hex(0xFFF8EC);
constexpr Color ACCENT = Color::Hex(0x2F9C95);
constexpr Color INK = Color::Hex(0x33302C);
constexpr Color MUTED = Color::Hex(0x7A746C);
constexpr Color BLOCK = Color::Hex(0xE3902F);
constexpr float MESSAGE_SECONDS = 5.0f;

constexpr const char* MESSAGES[] = {
    "Five fresh wooden puzzles every day",
    "Clear two lines at once for a bonus",
    "Unlock the challenge at 1000 points",
};

}  // namespace

void DemoBannerAds::ShowInterstitial(InterstitialClosed interstitialClosed) {
    // No advert is shown, yet the callback runs so that a caller waiting for the close can go on.
    if (interstitialClosed) interstitialClosed();
}

void DemoBannerAds::ShowBanner(BannerPosition position, BannerType bannerType, DisplayResult displayResult) {
    if (!available) {
        if (displayResult) displayResult(false, position, bannerType);
        return;
    }
    if (strip && shownAt != position) HideBanner();
    if (!strip) BuildStrip(position);
    bannerUsed = true;
    // False when there was no canvas to build the strip on.
    if (displayResult) displayResult(bool(strip), position, bannerType);
}

void DemoBannerAds::HideBanner() {
    // HideBanner also runs from OnDestroy, when the engine may already be gone.
    if (engine::Node* n = strip.Get(); n && engine::Engine::Exists()) engine::Engine::Get().Destroy(n);
    strip.Reset();
}

void DemoBannerAds::BuildStrip(BannerPosition position) {
    engine::Node* canvas = AdCanvas::Get();
    if (!canvas) return;
    const bool top = position == BannerPosition::Top;
    engine::Node* n = canvas->AddChild("DemoBanner");
    // The x anchors span the canvas, so a width of 0 in sizeDelta means full width. Pivot and
    // anchors share the edge, so the 150 units extend into the screen.
    n->anchorMin = {0, top ? 1.0f : 0.0f};
    n->anchorMax = {1, top ? 1.0f : 0.0f};
    n->pivot = {0.5f, top ? 1.0f : 0.0f};
    n->sizeDelta = {0, BANNER_HEIGHT};
    n->AddComponent<engine::Image>()->color = STRIP;  // a raycast target: taps on it stay off the game
    engine::Node* edge = n->AddChild("bannerEdge");
    edge->anchorMin = {0, top ? 0.0f : 1.0f};
    edge->anchorMax = {1, top ? 0.0f : 1.0f};
    edge->sizeDelta = {0, 6};
    edge->AddComponent<engine::Image>()->color = ACCENT;

    AdCanvas::AddText(n, "bannerLabel", {-400, 48}, {260, 40}, "Advertisement", 26, MUTED, false);
    engine::Image* block = AdCanvas::AddImage(n, "bannerIcon", {-440, -12}, {80, 80}, BLOCK);
    if ((block->sprite = SpritesVars::Instance()->Get("block_2"))) block->color = Color::White();
    engine::tween::RotateTo(block->node, {0, 0, 12}, 0.8f)
        ->SetEase(engine::Ease::InOutSine)
        ->SetLoops(-1, engine::LoopType::Yoyo)
        ->SetUpdate(true);
    engine::Text* message = AdCanvas::AddText(n, "bannerText", {60, -8}, {820, 90}, MESSAGES[0], 42, INK);

    // The messages take turns, fading through; the sequence dies with the text.
    auto next = std::make_shared<int>(0);
    // One round takes 5 + 0.3 + 0.3 = 5.6 seconds; the text changes while it is faded out, and the
    // index goes 0, 1, 2, 0.
    engine::tween::NewSequence(message->node)
        ->AppendInterval(MESSAGE_SECONDS)
        ->Append(engine::tween::FadeText(message, 0, 0.3f))
        ->AppendCallback([message, next] {
            *next = (*next + 1) % int(std::size(MESSAGES));
            message->text = MESSAGES[*next];
        })
        ->Append(engine::tween::FadeText(message, 1, 0.3f))
        ->SetLoops(-1);
    strip = n;
    shownAt = position;
}
