#pragma once

#include <optional>
#include <vector>

#include "ads/AdSettings.h"
#include "ads/IAdNetworkAdapter.h"
#include "engine/Component.h"

namespace engine {
class Node;
}
class CustomVideoAds;
class DemoBannerAds;
class DemoVideoAdsSdk;

// The advertising mediation layer: holds the configured networks (the video network's adapter
// and the banner network), picks the first that has an advert ready, paces interstitials, and
// keeps the banner and test-mode flags. The game calls its static operations; they make the
// layer's persistent object on first use when no scene has made it.
class AdMediation : public engine::Component {
  public:
    static AdMediation* Instance();
    // The layer if it lives; never creates.
    static AdMediation* Existing();
    static void CreatePersistent();
    // The template "AdMediation": the networks' adapters, then the layer.
    static void BuildTemplate(engine::Node& root);
    static void ResetStatics();

    // completion runs exactly once: at once when no interstitial shows (none ready, adverts off,
    // or too soon after the last one), else when the interstitial has closed.
    static void ShowInterstitial(InterstitialClosed completion);
    // When a network has a video ready it plays and completion runs once (true: watched to the
    // end); otherwise nothing happens and completion never runs.
    static void ShowRewardedVideo(CompleteMethod completion);
    static bool IsInterstitialAvailable();
    static bool IsRewardVideoAvailable();
    static void ShowBanner(BannerPosition position, BannerType bannerType);
    static void HideBanner();
    static bool IsBannerOnScreen();
    static bool IsTestModeOn();
    // The back key while a full-screen advert is on screen closes it as its close button would,
    // so that it cannot reach the dialogs under the advert. True when the key was used so.
    static bool ConsumeBackKey();

    const AdSettings& Settings() const { return settings; }
    CustomVideoAds* VideoNetwork() const { return videoNetwork; }
    DemoVideoAdsSdk* DemoNetwork() const;
    DemoBannerAds* BannerNetwork() const { return bannerNetwork; }
    // A full-screen advert was handed to a network and has not finished.
    bool FullscreenPending() const { return fullscreenPending; }

    void Awake() override;
    void OnDestroy() override;

  private:
    void Configure();
    bool InterstitialTooSoon() const;
    void DoShowInterstitial(InterstitialClosed completion);
    void DoShowRewardedVideo(CompleteMethod completion);
    void OnShowFailed(bool interstitial);

    AdSettings settings;
    CustomVideoAds* videoNetwork = nullptr;  // components of this object: they live as long as it
    DemoBannerAds* bannerNetwork = nullptr;
    std::vector<IAdNetworkAdapter*> adapters;
    bool bannerOnScreen = false;
    bool fullscreenPending = false;
    std::optional<double> lastInterstitialClosed;  // real time
    InterstitialClosed pendingInterstitial;        // the caller's completion, guarded to run once
};
