#pragma once

#include <memory>

#include "ads/AdEventList.h"

class AndroidAdBridge;

// A rewarded-video placement for one view id, with the event lists its dialogs subscribe to: the
// continue offer uses BackLife, the shop AddCoins. The ad bridge creates both when it is made;
// a later bridge replaces them.
class AppRewardAd {
  public:
    // The placements; made with the ad bridge on first use. ResetGame stays empty.
    static AppRewardAd* AddCoins();
    static AppRewardAd* BackLife();
    static AppRewardAd* ResetGame();
    // Creates the AddCoins and BackLife placements on this bridge.
    static void setup(AndroidAdBridge* adBridge);
    static void ResetStatics();

    int ViewId() const { return viewId; }
    AdEventList OnVideoLoaded;
    AdEventList OnVideoRewarded;
    AdEventList OnVideoClosed;
    AdEventList OnVideoClicked;
    AdEventList OnVideoFailure;

    void LoadAd();
    bool IsLoaded() const;
    bool IsLoadedWhenShow() const;
    void ShowAd();

  private:
    explicit AppRewardAd(int id) : viewId(id) {}
    // A placement for viewId with its callbacks registered on the bridge.
    static std::shared_ptr<AppRewardAd> Create(int viewId, AndroidAdBridge* adBridge);
    void RegisterCallbacks(AndroidAdBridge* adBridge);

    int viewId;
    std::weak_ptr<AppRewardAd> self;

    static std::shared_ptr<AppRewardAd> addCoins;
    static std::shared_ptr<AppRewardAd> backLife;
    static std::shared_ptr<AppRewardAd> resetGame;
};
