#pragma once

#include <functional>
#include <string>
#include <vector>

// What the mediation layer and its network adapters pass to each other: per-platform network
// settings, banner placement, and the completions of full-screen adverts.
enum class SupportedPlatforms { Android, iOS };
enum class BannerPosition { Bottom, Top };
enum class BannerType { Banner, SmartBanner };

// One network's ids on one platform, from the ad configuration.
struct PlatformSettings {
    SupportedPlatforms platform = SupportedPlatforms::Android;
    bool enabled = false;
    std::string appId;
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedId;
};

// true: the rewarded video was watched to its end.
using CompleteMethod = std::function<void(bool)>;
using InterstitialClosed = std::function<void()>;
// Whether a banner went on screen, where and of which type.
using DisplayResult = std::function<void(bool, BannerPosition, BannerType)>;

// One ad network as the mediation layer drives it. Implemented by each network's adapter
// (CustomVideoAds for the video network, DemoBannerAds for the banner); called by AdMediation.
class IAdNetworkAdapter {
  public:
    virtual ~IAdNetworkAdapter() = default;

    // Starts the network from the settings records; nothing is offered before, or if it fails.
    virtual void InitializeAds(const std::vector<PlatformSettings>& platformSettings) = 0;
    virtual bool IsRewardVideoAvailable() = 0;
    // Plays a rewarded video if one is loaded (then completeMethod runs once); else does nothing.
    virtual void ShowRewardVideo(CompleteMethod completeMethod) = 0;
    virtual float GetBannerHeightInPixels() = 0;
    virtual bool IsInterstitialAvailable() = 0;
    // Shows an interstitial if one is loaded (interstitialClosed runs when it closes); else runs
    // interstitialClosed at once.
    virtual void ShowInterstitial(InterstitialClosed interstitialClosed) = 0;
    virtual bool IsBannerAvailable() = 0;
    virtual void ShowBanner(BannerPosition position, BannerType bannerType, DisplayResult displayResult) = 0;
    virtual void HideBanner() = 0;
    virtual void ResetBannerUsage() = 0;
    virtual bool BannerAlreadyUsed() = 0;

    // Set by the mediation layer: a show that was asked for failed (true: the interstitial). The
    // layer then runs an interstitial's completion itself; the adapter keeps its own, unrun.
    std::function<void(bool interstitial)> onShowFailed;
    // Set by the mediation layer: an advert finished loading (true: an interstitial), also when
    // the load completes long after it was asked for, so open offers can show their button.
    std::function<void(bool interstitial)> onAdLoaded;
};
