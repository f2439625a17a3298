#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "ads/DemoAdScreen.h"
#include "ads/IVideoAdsSdk.h"

// The game's own video-ad network, so that every advert path works without a real one: loads
// answer at once from an inventory that tests and the automation can empty or fill, and a show
// opens a DemoAdScreen. Owned by CustomVideoAds; AdMediation configures its placements.
class DemoVideoAdsSdk : public IVideoAdsSdk {
  public:
    using Kind = DemoAdScreen::Kind;

    DemoVideoAdsSdk();
    ~DemoVideoAdsSdk() override;

    // Which kind of advert a placement id shows; unknown ids show interstitials.
    void SetPlacementKind(const std::string& placementId, Kind kind) { kinds[placementId] = kind; }
    // Whether loads of this kind find an advert from now on (both do at first). Emptying also
    // drops an advert already loaded, as an expired one would be.
    void SetFill(Kind kind, bool fill);
    bool HasFill(Kind kind) const { return kind == Kind::Rewarded ? rewardedFill : interstitialFill; }
    void SetVideoSeconds(float seconds) { videoSeconds = seconds; }
    // Whether an advert of this placement is loaded and waiting to be shown.
    bool IsLoaded(const std::string& placementId) const { return loaded.count(placementId) != 0; }
    int LoadRequests() const { return loadRequests; }
    int BannerHides() const { return bannerHides; }

    void Initialize(const std::string& gameId, bool testMode,
                    IVideoAdsInitializationListener* listener) override;
    void Load(const std::string& placementId, IVideoAdsLoadListener* listener) override;
    void Show(const std::string& placementId, IVideoAdsShowListener* listener) override;
    void HideBanner() override { ++bannerHides; }

  private:
    Kind KindOf(const std::string& placementId) const;

    std::map<std::string, Kind> kinds;
    std::set<std::string> loaded;
    bool initialized = false;
    bool interstitialFill = true;
    bool rewardedFill = true;
    bool showing = false;
    float videoSeconds = 5.0f;
    int loadRequests = 0;
    int bannerHides = 0;
    // Read by screen callbacks: they must not reach an SDK that has been destroyed.
    std::shared_ptr<DemoVideoAdsSdk*> self;
};
