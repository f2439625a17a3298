/*
 * Holds the shared reward placements and ties them to the ad bridge. setup builds AddCoins and
 * BackLife through Create, which registers their callbacks; from then on the bridge fires the
 * events, and the instance methods send loads, shows and queries back to it by view id. With no
 * bridge, loads and shows are dropped and queries answer false.
 */
#include "ads/AppRewardAd.h"

#include "ads/AdViewIDConstants.h"
#include "ads/AndroidAdBridge.h"

std::shared_ptr<AppRewardAd> AppRewardAd::addCoins;
std::shared_ptr<AppRewardAd> AppRewardAd::backLife;
std::shared_ptr<AppRewardAd> AppRewardAd::resetGame;

AppRewardAd* AppRewardAd::AddCoins() {
    // Called for its side effect: making the bridge fills addCoins through setup. The result stays
    // null if there is no bridge.
    if (!addCoins) AndroidAdBridge::Instance();
    return addCoins.get();
}

AppRewardAd* AppRewardAd::BackLife() {
    if (!backLife) AndroidAdBridge::Instance();
    return backLife.get();
}

AppRewardAd* AppRewardAd::ResetGame() {
    return resetGame.get();
}

void AppRewardAd::setup(AndroidAdBridge* adBridge) {
    addCoins = Create(AdViewIDConstants::AddCoins, adBridge);
    backLife = Create(AdViewIDConstants::BackLife, adBridge);
    // Only BackLife is requested here; AddCoins waits for its own LoadAd call.
    backLife->LoadAd();
}

void AppRewardAd::ResetStatics() {
    addCoins.reset();
    backLife.reset();
    resetGame.reset();
}

std::shared_ptr<AppRewardAd> AppRewardAd::Create(int viewId, AndroidAdBridge* adBridge) {
    std::shared_ptr<AppRewardAd> placement(new AppRewardAd(viewId));
    // Must be set before RegisterCallbacks, whose closed action copies it. Being weak, it does not
    // keep the placement alive.
    placement->self = placement;
    placement->RegisterCallbacks(adBridge);
    return placement;
}

void AppRewardAd::RegisterCallbacks(AndroidAdBridge* adBridge) {
    // The lists are renewed before the registrations, since four of the actions capture copies and
    // would not notice a later replacement.
    OnVideoLoaded = AdEventList{};
    OnVideoRewarded = AdEventList{};
    OnVideoClicked = AdEventList{};
    OnVideoFailure = AdEventList{};
    OnVideoClosed = AdEventList{};
    if (!adBridge) return;
    // Four actions keep the lists made here; "closed" runs whatever list the field holds when it
    // runs. The placement may be gone by then (a newer bridge replaced it): nothing runs.
    adBridge->RegisterAdLoaded(viewId, [list = OnVideoLoaded] { list.Invoke(); });
    adBridge->RegisterAdRewarded(viewId, [list = OnVideoRewarded] { list.Invoke(); });
    adBridge->RegisterAdClicked(viewId, [list = OnVideoClicked] { list.Invoke(); });
    adBridge->RegisterAdFailure(viewId, [list = OnVideoFailure] { list.Invoke(); });
    adBridge->RegisterAdClosed(viewId, [weak = self] {
        if (const auto placement = weak.lock()) placement->OnVideoClosed.Invoke();
    });
}

void AppRewardAd::LoadAd() {
    if (AndroidAdBridge* bridge = AndroidAdBridge::Instance()) bridge->LoadAd(viewId);
}

bool AppRewardAd::IsLoaded() const {
    AndroidAdBridge* bridge = AndroidAdBridge::Instance();
    return bridge && bridge->IsAdLoaded(viewId);
}

bool AppRewardAd::IsLoadedWhenShow() const {
    AndroidAdBridge* bridge = AndroidAdBridge::Instance();
    return bridge && bridge->IsAdLoadedWhenShow(viewId);
}

void AppRewardAd::ShowAd() {
    if (AndroidAdBridge* bridge = AndroidAdBridge::Instance()) bridge->ShowAd(viewId);
}
