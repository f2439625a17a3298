/*
 * Passes interstitial loads and load queries by view id to the ad bridge; without a bridge a load
 * is dropped and both queries answer false.
 */
#include "ads/AppInterstialAd.h"

#include "ads/AndroidAdBridge.h"

void AppInterstialAd::LoadAd(int viewId) {
    if (AndroidAdBridge* bridge = AndroidAdBridge::Instance()) bridge->LoadAd(viewId);
}

void AppInterstialAd::ShowAd(int) {}

bool AppInterstialAd::isAdLoaded(int viewId) {
    AndroidAdBridge* bridge = AndroidAdBridge::Instance();
    return bridge && bridge->IsAdLoaded(viewId);
}

bool AppInterstialAd::IsAdLoadedWhenShow(int viewId) {
    AndroidAdBridge* bridge = AndroidAdBridge::Instance();
    return bridge && bridge->IsAdLoadedWhenShow(viewId);
}
