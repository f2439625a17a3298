#pragma once

// The interstitial view's operations by view id, all static; they go to the ad bridge. Showing an
// interstitial is the mediation layer's own operation (AdMediation::ShowInterstitial).
class AppInterstialAd {
  public:
    static void LoadAd(int viewId);
    // Does nothing: interstitials are shown through the mediation layer with a completion.
    static void ShowAd(int viewId);
    static bool isAdLoaded(int viewId);
    static bool IsAdLoadedWhenShow(int viewId);
};
