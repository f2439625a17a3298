#pragma once

#include "ads/IAdNetworkAdapter.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Node;
}

// The demo network's banner: a strip at the bottom (or top) of the screen on the ad canvas,
// marked "Advertisement", with a few friendly messages taking turns. The only banner network of
// the mediation layer, which adds it beside the video network; it offers no full-screen adverts.
class DemoBannerAds : public engine::Component, public IAdNetworkAdapter {
  public:
    static constexpr float BANNER_HEIGHT = 150.0f;  // canvas units; a smart banner spans the width

    bool available = true;  // banners switched on in the ad settings
    bool bannerUsed = false;

    engine::Node* Strip() const { return strip.Get(); }

    void InitializeAds(const std::vector<PlatformSettings>&) override {}
    bool IsRewardVideoAvailable() override { return false; }
    void ShowRewardVideo(CompleteMethod) override {}
    float GetBannerHeightInPixels() override { return BANNER_HEIGHT; }
    bool IsInterstitialAvailable() override { return false; }
    void ShowInterstitial(InterstitialClosed interstitialClosed) override;
    bool IsBannerAvailable() override { return available; }
    void ShowBanner(BannerPosition position, BannerType bannerType, DisplayResult displayResult) override;
    void HideBanner() override;
    void ResetBannerUsage() override { bannerUsed = false; }
    bool BannerAlreadyUsed() override { return bannerUsed; }

    void OnDestroy() override { HideBanner(); }

  private:
    void BuildStrip(BannerPosition position);

    engine::Ref<engine::Node> strip;
    BannerPosition shownAt = BannerPosition::Bottom;
};
