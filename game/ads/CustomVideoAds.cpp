/*
 * Drives two advert placements through a cycle of load, show and reload. InitializeAds takes the
 * ids and starts the SDK, whose completion callback requests both placements. A loaded callback
 * raises the matching availability flag, a show goes ahead only while that flag is up, and the end
 * of the show runs the stored completion and requests the next advert. The SDK may answer inside
 * the call that asks it, so the fields a callback needs are set before each such call.
 */
#include "ads/CustomVideoAds.h"

#include "engine/Engine.h"
#include "engine/Log.h"

const char* ToString(VideoAdsShowCompletionState state) {
    switch (state) {
        case VideoAdsShowCompletionState::Completed:
            return "COMPLETED";
        case VideoAdsShowCompletionState::Skipped:
            return "SKIPPED";
        case VideoAdsShowCompletionState::Unknown:
            break;
    }
    return "UNKNOWN";
}

void CustomVideoAds::Log(const std::string& text) const {
    engine::log::Info(ToString() + text);
}

void CustomVideoAds::InitializeAds(const std::vector<PlatformSettings>& platformSettings) {
    const PlatformSettings* android = nullptr;
    // The first Android record wins, even a disabled one: later records are not looked at.
    for (const PlatformSettings& record : platformSettings) {
        if (record.platform == SupportedPlatforms::Android) {
            android = &record;
            break;
        }
    }
    if (!android || !android->enabled) return;
    videoAdsId = android->appId;
    bannerPlacement = android->bannerId;
    videoAdPlacement = android->interstitialId;
    rewardedVideoAdPlacement = android->rewardedId;
    if (debug) {
        Log(" Initialization Started");
        Log(" App ID: " + videoAdsId);
        Log(" Banner placement ID: " + bannerPlacement);
        Log(" Interstitial Placement ID: " + videoAdPlacement);
        Log(" Rewarded Video Placement ID: " + rewardedVideoAdPlacement);
    }
    if (sdk) sdk->Initialize(videoAdsId, false, this);
}

void CustomVideoAds::ShowRewardVideo(CompleteMethod completeMethod) {
    // With nothing loaded the completion is dropped uncalled, so a caller has to check
    // IsRewardVideoAvailable beforehand.
    if (!rewardedAvailable || !sdk) return;
    OnCompleteMethod = std::move(completeMethod);
    sdk->Show(rewardedVideoAdPlacement, this);
}

void CustomVideoAds::ShowInterstitial(InterstitialClosed interstitialClosed) {
    if (!interstitialAvailable || !sdk) {
        // With nothing to show the caller is told at once, so a flow waiting for the close goes
        // on.
        if (interstitialClosed) interstitialClosed();
        return;
    }
    OnInterstitialClosed = std::move(interstitialClosed);
    sdk->Show(videoAdPlacement, this);
}

void CustomVideoAds::HideBanner() {
    if (debug) Log(" Hide Banner");
    if (sdk) sdk->HideBanner();
}

void CustomVideoAds::OnInitializationComplete() {
    Log(" initialized");
    LoadInterstitialAd();
    LoadRewardedVideo();
}

void CustomVideoAds::OnInitializationFailed(VideoAdsInitializationError, const std::string& message) {
    Log(" initialization failed: " + message);
}

void CustomVideoAds::LoadInterstitialAd() {
    // Lowered before the request: an SDK that answers inside Load raises the flag again through
    // OnVideoAdsAdLoaded, and clearing it afterwards would lose that advert.
    interstitialAvailable = false;
    if (sdk) sdk->Load(videoAdPlacement, this);
}

void CustomVideoAds::LoadRewardedVideo() {
    rewardedAvailable = false;
    if (sdk) sdk->Load(rewardedVideoAdPlacement, this);
}

void CustomVideoAds::OnVideoAdsAdLoaded(const std::string& placementId) {
    if (placementId == videoAdPlacement) {
        interstitialAvailable = true;
        if (debug) Log(" interstitial loaded");
        // True stands for the interstitial, false for the rewarded video; onShowFailed uses the
        // same flag.
        if (onAdLoaded) onAdLoaded(true);
    }
    if (placementId == rewardedVideoAdPlacement) {
        rewardedAvailable = true;
        if (debug) Log(" rewarded video loaded");
        if (onAdLoaded) onAdLoaded(false);
    }
}

void CustomVideoAds::OnVideoAdsFailedToLoad(const std::string& placementId, VideoAdsLoadError,
                                            const std::string& message) {
    if (debug) Log(" failed to load " + placementId + ": " + message);
    if (placementId == videoAdPlacement)
        RetryLater(retryNumberInterstitial, &CustomVideoAds::LoadInterstitialAd);
    if (placementId == rewardedVideoAdPlacement)
        RetryLater(retryNumberRewarded, &CustomVideoAds::LoadRewardedVideo);
}

void CustomVideoAds::RetryLater(int& failures, void (CustomVideoAds::*load)()) {
    ++failures;
    // With maxRetryCount at 3, failures 1 and 2 each schedule a load 5 seconds of game time later
    // and failure 3 schedules none. The count goes back to zero when an advert of that placement
    // starts to show, not when one loads.
    if (failures >= maxRetryCount || !engine::Engine::Exists()) return;
    engine::Engine::Get().scheduler().RunAfter(this, float(reloadInterval),
                                               [this, load] { (this->*load)(); });
}

void CustomVideoAds::OnVideoAdsShowFailure(const std::string& placementId, VideoAdsShowError,
                                           const std::string& message) {
    Log(" show failed " + placementId + ": " + message);
    if (placementId == videoAdPlacement) {
        LoadInterstitialAd();
        if (onShowFailed) onShowFailed(true);
    }
    if (placementId == rewardedVideoAdPlacement) {
        LoadRewardedVideo();
        if (onShowFailed) onShowFailed(false);
    }
}

void CustomVideoAds::OnVideoAdsShowStart(const std::string& placementId) {
    Log(" show start " + placementId);
    if (placementId == videoAdPlacement) retryNumberInterstitial = 0;
    if (placementId == rewardedVideoAdPlacement) retryNumberRewarded = 0;
}

void CustomVideoAds::OnVideoAdsShowClick(const std::string&) {}

void CustomVideoAds::OnVideoAdsShowComplete(const std::string& placementId,
                                            VideoAdsShowCompletionState state) {
    // The :: selects the free function, which the member ToString, taking no argument, would
    // otherwise hide.
    Log(" show complete " + placementId + " " + ::ToString(state));
    if (placementId == videoAdPlacement) {
        if (OnInterstitialClosed) {
            // Moved out and cleared before the call, so it runs once and a completion stored by
            // the callback itself is not wiped afterwards.
            const InterstitialClosed closed = std::move(OnInterstitialClosed);
            OnInterstitialClosed = nullptr;
            closed();
        }
        LoadInterstitialAd();
    }
    if (placementId == rewardedVideoAdPlacement) {
        if (OnCompleteMethod) {
            const CompleteMethod complete = std::move(OnCompleteMethod);
            OnCompleteMethod = nullptr;
            // Only Completed earns the reward; Skipped and Unknown both pass false.
            complete(state == VideoAdsShowCompletionState::Completed);
        }
        LoadRewardedVideo();
    }
}
