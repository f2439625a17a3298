#pragma once

#include <functional>
#include <string>

#include "ads/IVideoAdsSdk.h"
#include "engine/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// A full-screen advert of the demo network: a dimmed screen, a friendly panel marked
// "Advertisement" with a little animation, a progress bar with a countdown and a close button.
// Closing before the countdown ends counts as skipped, after it as completed. The demo SDK opens
// it for a show; it tells the ad bridge that a video is on screen (game time stops) and closed.
class DemoAdScreen : public engine::Component {
  public:
    enum class Kind { Interstitial, Rewarded };
    using Finished = std::function<void(VideoAdsShowCompletionState)>;

    // Opens a screen on the ad canvas; onFinished runs once, when it closes.
    static DemoAdScreen* Open(Kind kind, float seconds, Finished onFinished);
    // The screen on show, if any.
    static DemoAdScreen* Current();
    static void ResetStatics();

    Kind AdKind() const { return kind; }
    float Elapsed() const { return elapsed; }
    bool RanToEnd() const { return elapsed >= duration; }
    // The player's close button.
    void CloseByPlayer();
    // Ends the advert as a player would: watched to its end, or closed early.
    void Finish(bool watchedToEnd);

    void Update() override;
    void OnDestroy() override;

  private:
    void Build(int creative);
    void Animate();
    void RefreshCountdown();
    void Close(VideoAdsShowCompletionState state);

    Kind kind = Kind::Interstitial;
    float duration = 5.0f;
    float elapsed = 0.0f;
    bool closed = false;
    Finished onFinished;
    engine::Image* progressFill = nullptr;
    engine::Text* countdownText = nullptr;
    engine::Node* panel = nullptr;
};
