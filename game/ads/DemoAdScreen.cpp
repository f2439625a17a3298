/*
 * Shows a demo advert over the game and reports how it ended. Open builds the panel, starts its
 * animation and tells the ad bridge that a video is on; Update then advances the countdown in real
 * time. The close button and Finish both go through CloseByPlayer, which turns the elapsed time
 * into completed or skipped, to Close, which destroys the node, tells the bridge and runs the
 * callback. Close and OnDestroy share the closed flag, so that the bridge hears of the end once.
 */
#include "ads/DemoAdScreen.h"

#include <algorithm>
#include <cmath>

#include "ads/AdCanvas.h"
#include "ads/AndroidAdBridge.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"

namespace {

using engine::Color;
using engine::Vec2;

engine::Ref<DemoAdScreen> current;
int creativesShown = 0;

// A fresh teal and cream: an advert should not pass for one of the game's own dialogs.
constexpr Color BACKDROP{0.06f, 0.05f, 0.04f, 0.88f};
constexpr Color PANEL = Color::Hex(0xFFF8EC);
constexpr Color ACCENT = Color::Hex(0x2F9C95);
constexpr Color SKY = Color::Hex(0xD7EEF2);
constexpr Color INK = Color::Hex(0x33302C);
constexpr Color MUTED = Color::Hex(0x7A746C);
constexpr Color TRACK = Color::Hex(0xE4DDD2);
constexpr Color BLOCKS[] = {Color::Hex(0xE3902F), Color::Hex(0x6DAA3C), Color::Hex(0xC94B35)};
// Sprite numbers paired by index with BLOCKS: the second block asks for block_5 and falls back to
// the second colour.
constexpr int BLOCK_SPRITES[] = {2, 5, 7};

constexpr Vec2 PANEL_SIZE{900, 1180};
constexpr float HEADER_HEIGHT = 110;
constexpr float BLOCK_SIZE = 120;

struct Creative {
    const char* title;
    const char* body;
};
constexpr Creative CREATIVES[] = {
    {"Daily challenge", "Fresh wooden puzzles wait for you every day."},
    {"Beat your best", "Clear two lines at once for a big bonus."},
    {"Take a breather", "A calm puzzle is a fine way to end the day."},
};

}  // namespace

DemoAdScreen* DemoAdScreen::Open(Kind kind, float seconds, Finished onFinished) {
    engine::Node* canvas = AdCanvas::Get();
    // Without a canvas onFinished is never run; the null result is the caller's sign that nothing
    // opened.
    if (!canvas) return nullptr;
    engine::Node* root = AdCanvas::AddStretched(canvas, "DemoAd");
    auto* screen = root->AddComponent<DemoAdScreen>();
    screen->kind = kind;
    // Keeps the duration above zero, since RefreshCountdown divides by it.
    screen->duration = std::max(0.1f, seconds);
    screen->onFinished = std::move(onFinished);
    // Takes the texts in turn: with three of them, the fourth opening has index 3 % 3 = 0 and
    // repeats the first.
    screen->Build(creativesShown++ % int(std::size(CREATIVES)));
    // Needs Build to have run: it uses the panel and looks up the art and its blocks by name.
    screen->Animate();
    current = screen;
    // The platform's callback: the bridge stops game time while the advert is on screen.
    if (AndroidAdBridge* bridge = AndroidAdBridge::Instance()) bridge->OnVideoShown();
    return screen;
}

DemoAdScreen* DemoAdScreen::Current() {
    return current.Get();
}

void DemoAdScreen::ResetStatics() {
    current.Reset();
    creativesShown = 0;
}

void DemoAdScreen::Build(int creative) {
    auto* backdrop = AdCanvas::AddStretched(node, "adBackdrop")->AddComponent<engine::Image>();
    backdrop->color = BACKDROP;  // and, as a raycast target, it keeps taps off the game below
    panel = AdCanvas::AddNode(node, "adPanel", {0, 40}, PANEL_SIZE);
    panel->AddComponent<engine::Image>()->color = PANEL;
    panel->AddComponent<engine::CanvasGroup>();

    const float top = PANEL_SIZE.y / 2;
    auto* header = AdCanvas::AddImage(panel, "adHeader", {0, top - HEADER_HEIGHT / 2},
                                      {PANEL_SIZE.x, HEADER_HEIGHT}, ACCENT);
    AdCanvas::AddText(header->node, "adLabel", {-230, 0}, {400, HEADER_HEIGHT}, "Advertisement", 40, PANEL)
        ->alignment = engine::TextAlign::MiddleLeft;
    engine::Button* close = AdCanvas::AddButton(header->node, "closeAdButton", {PANEL_SIZE.x / 2 - 110, 0},
                                                {180, 80}, INK, "Close", 40, PANEL);
    // A Ref instead of a plain this: a click after the screen is gone finds it empty and does
    // nothing.
    const engine::Ref<DemoAdScreen> self(this);
    close->onClick.Add([self] {
        if (self) self->CloseByPlayer();
    });

    auto* art = AdCanvas::AddImage(panel, "adArt", {0, 190}, {740, 420}, SKY);
    for (int i = 0; i < 3; ++i) {
        engine::Image* block =
            AdCanvas::AddImage(art->node, "adBlock" + std::to_string(i), {(i - 1) * 170.0f, -60},
                               {BLOCK_SIZE, BLOCK_SIZE}, BLOCKS[i]);
        // The game's own wooden blocks once they are painted; flat colours until then.
        if ((block->sprite = SpritesVars::Instance()->Get("block_" + std::to_string(BLOCK_SPRITES[i])))) {
            block->color = Color::White();
        }
    }

    const Creative& c = CREATIVES[creative];
    AdCanvas::AddText(panel, "adTitle", {0, -90}, {800, 100}, c.title, 72, INK);
    AdCanvas::AddText(panel, "adBody", {0, -185}, {800, 80}, c.body, 38, MUTED, false);
    AdCanvas::AddImage(panel, "adProgressTrack", {0, -330}, {760, 26}, TRACK);
    progressFill = AdCanvas::AddImage(panel, "adProgressFill", {0, -330}, {760, 26}, ACCENT);
    progressFill->fillAmount = 0;
    countdownText = AdCanvas::AddText(panel, "countdownText", {0, -420}, {800, 70}, "", 40, INK);
    RefreshCountdown();
}

void DemoAdScreen::Animate() {
    // Real-time tweens: game time stands still while an advert plays.
    panel->localScale = {0.9f, 0.9f, 1};
    engine::tween::ScaleTo(panel, 1.0f, 0.3f)->SetEase(engine::Ease::OutBack)->SetUpdate(true);
    if (auto* group = panel->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        engine::tween::FadeGroup(group, 1, 0.25f)->SetUpdate(true);
    }
    engine::Node* art = panel->Find("adArt");
    for (int i = 0; art && i < 3; ++i) {
        engine::Node* block = art->Find("adBlock" + std::to_string(i));
        if (!block) continue;
        // Each block rises 120 units and returns, endlessly; start delays of 0, 0.15 and 0.3
        // seconds make the three move as a wave.
        engine::tween::MoveAnchored(block, block->anchoredPosition + Vec2{0, 120}, 0.45f)
            ->SetEase(engine::Ease::OutQuad)
            ->SetDelay(0.15f * float(i))
            ->SetLoops(-1, engine::LoopType::Yoyo)
            ->SetUpdate(true);
    }
}

void DemoAdScreen::Update() {
    if (closed) return;
    // Unscaled, because the bridge holds game time still. The cap keeps the remaining time from
    // going below zero.
    elapsed = std::min(duration, elapsed + engine::Engine::Get().UnscaledDeltaTime());
    RefreshCountdown();
}

void DemoAdScreen::RefreshCountdown() {
    if (progressFill) progressFill->fillAmount = std::clamp(elapsed / duration, 0.0f, 1.0f);
    if (!countdownText) return;
    // Rounded up, so a part of a second still counts: with a duration of 5 and 4.2 elapsed, 0.8
    // shows as 1, and 0 is not shown before the end.
    const int left = int(std::ceil(duration - elapsed));
    if (kind == Kind::Rewarded) {
        countdownText->text =
            RanToEnd() ? "Reward earned! Close to collect it." : "Reward in " + std::to_string(left) + " s";
    } else {
        countdownText->text =
            RanToEnd() ? "Thanks for watching" : "Ad ends in " + std::to_string(left) + " s";
    }
}

void DemoAdScreen::CloseByPlayer() {
    Close(RanToEnd() ? VideoAdsShowCompletionState::Completed : VideoAdsShowCompletionState::Skipped);
}

void DemoAdScreen::Finish(bool watchedToEnd) {
    // Only true moves the clock. With false the elapsed time decides, so an advert that has
    // already run out still ends as completed.
    if (watchedToEnd) elapsed = duration;
    CloseByPlayer();
}

void DemoAdScreen::Close(VideoAdsShowCompletionState state) {
    if (closed) return;
    // Set before Destroy: OnDestroy checks it and would otherwise tell the bridge a second time.
    closed = true;
    if (current == this) current.Reset();
    engine::Engine::Get().Destroy(node);
    // Game time runs again before the game hears how the advert ended.
    if (AndroidAdBridge* bridge = AndroidAdBridge::Existing()) bridge->OnVideoClosed();
    // Moved into a local so that the call no longer depends on this screen, whose node has already
    // been handed to Destroy.
    if (Finished done = std::move(onFinished)) done(state);
}

void DemoAdScreen::OnDestroy() {
    if (current == this) current.Reset();
    // Torn down without closing (the engine ends): never leave the game's time stopped.
    if (!closed) {
        // The callback is not run here; a teardown reports no outcome.
        closed = true;
        if (AndroidAdBridge* bridge = AndroidAdBridge::Existing()) bridge->OnVideoClosed();
    }
}
