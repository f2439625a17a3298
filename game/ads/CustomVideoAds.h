#pragma once

#include <memory>
#include <string>

#include "ads/IAdNetworkAdapter.h"
#include "ads/IVideoAdsSdk.h"
#include "engine/Component.h"

// The mediation layer's adapter for the video-ad network: keeps one interstitial and one rewarded
// placement loaded through the network's SDK, retries failed loads a limited number of times,
// reloads a placement after each show and hands the outcome back to the layer's completion.
// A component on the mediation layer's object; AdMediation gives it its SDK and settings.
class CustomVideoAds : public engine::Component,
                       public IAdNetworkAdapter,
                       public IVideoAdsInitializationListener,
                       public IVideoAdsLoadListener,
                       public IVideoAdsShowListener {
  public:
    static constexpr int reloadInterval = 5;  // seconds of game time before a failed load is retried
    static constexpr int maxRetryCount = 3;   // retries happen while the failure count is below this

    CompleteMethod OnCompleteMethod;
    InterstitialClosed OnInterstitialClosed;
    std::string videoAdsId;
    std::string bannerPlacement;
    std::string videoAdPlacement;
    std::string rewardedVideoAdPlacement;
    bool debug = false;
    bool bannerUsed = false;
    BannerPosition position = BannerPosition::Bottom;
    BannerType bannerType = BannerType::Banner;
    DisplayResult displayResult;
    bool interstitialAvailable = false;
    bool rewardedAvailable = false;
    int retryNumberInterstitial = 0;
    int retryNumberRewarded = 0;

    // The network's SDK; the adapter owns it, so the SDK never calls a listener that is gone.
    void SetSdk(std::unique_ptr<IVideoAdsSdk> videoSdk) { sdk = std::move(videoSdk); }
    IVideoAdsSdk* Sdk() const { return sdk.get(); }
    // The adapter's text form, at the head of its log lines.
    std::string ToString() const { return "CustomVideoAds"; }
    // Asks the network for the placement again (its inventory changed); not part of the layer's
    // interface, used by the demo network's controls.
    void ReloadInterstitial() { LoadInterstitialAd(); }
    void ReloadRewarded() { LoadRewardedVideo(); }

    // --- IAdNetworkAdapter ---
    void InitializeAds(const std::vector<PlatformSettings>& platformSettings) override;
    bool IsRewardVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardVideo(CompleteMethod completeMethod) override;
    float GetBannerHeightInPixels() override { return 200; }
    bool IsInterstitialAvailable() override { return interstitialAvailable; }
    void ShowInterstitial(InterstitialClosed interstitialClosed) override;
    bool IsBannerAvailable() override { return false; }
    void ShowBanner(BannerPosition, BannerType, DisplayResult) override {}
    void HideBanner() override;
    void ResetBannerUsage() override { bannerUsed = false; }
    bool BannerAlreadyUsed() override { return bannerUsed; }

    // --- SDK listeners ---
    void OnInitializationComplete() override;
    void OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) override;
    void OnVideoAdsAdLoaded(const std::string& placementId) override;
    void OnVideoAdsFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                                const std::string& message) override;
    void OnVideoAdsShowFailure(const std::string& placementId, VideoAdsShowError error,
                               const std::string& message) override;
    void OnVideoAdsShowStart(const std::string& placementId) override;
    void OnVideoAdsShowClick(const std::string& placementId) override;
    void OnVideoAdsShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) override;

  private:
    void LoadInterstitialAd();
    void LoadRewardedVideo();
    void Log(const std::string& text) const;
    // Counts a failed load and retries it after reloadInterval while below maxRetryCount.
    void RetryLater(int& failures, void (CustomVideoAds::*load)());

    std::unique_ptr<IVideoAdsSdk> sdk;
};
