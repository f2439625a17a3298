/*
 * Answers advert loads and shows from local state. The SDK has to be initialised and the placement
 * filled and loaded before Show opens a DemoAdScreen, and each opened show uses up the load.
 * Initialize and Load answer inside the call, while the end of a show arrives later through the
 * screen's callback.
 */
#include "ads/DemoVideoAdsSdk.h"

DemoVideoAdsSdk::DemoVideoAdsSdk() : self(std::make_shared<DemoVideoAdsSdk*>(this)) {}

// The shared cell is nulled as well as released, so a finished callback that has already locked it
// still sees that the SDK is gone.
DemoVideoAdsSdk::~DemoVideoAdsSdk() {
    *self = nullptr;
}

void DemoVideoAdsSdk::SetFill(Kind kind, bool fill) {
    (kind == Kind::Rewarded ? rewardedFill : interstitialFill) = fill;
    // Turning fill on loads nothing by itself; turning it off also discards adverts of that kind
    // already loaded.
    if (fill) return;
    for (auto it = loaded.begin(); it != loaded.end();) {
        it = KindOf(*it) == kind ? loaded.erase(it) : std::next(it);
    }
}

DemoVideoAdsSdk::Kind DemoVideoAdsSdk::KindOf(const std::string& placementId) const {
    auto it = kinds.find(placementId);
    // An id missing from kinds counts as an interstitial.
    return it == kinds.end() ? Kind::Interstitial : it->second;
}

void DemoVideoAdsSdk::Initialize(const std::string& gameId, bool, IVideoAdsInitializationListener* listener) {
    if (!listener) return;
    if (gameId.empty()) {
        listener->OnInitializationFailed(VideoAdsInitializationError::InvalidArgument, "no game id");
        return;
    }
    initialized = true;
    listener->OnInitializationComplete();
}

void DemoVideoAdsSdk::Load(const std::string& placementId, IVideoAdsLoadListener* listener) {
    ++loadRequests;
    if (!listener) return;
    if (!initialized) {
        listener->OnVideoAdsFailedToLoad(placementId, VideoAdsLoadError::InternalError, "not initialised");
        return;
    }
    if (placementId.empty()) {
        listener->OnVideoAdsFailedToLoad(placementId, VideoAdsLoadError::InvalidArgument, "no placement id");
        return;
    }
    if (!HasFill(KindOf(placementId))) {
        listener->OnVideoAdsFailedToLoad(placementId, VideoAdsLoadError::NoFill,
                                         "no advert to fill the placement");
        return;
    }
    loaded.insert(placementId);
    listener->OnVideoAdsAdLoaded(placementId);
}

void DemoVideoAdsSdk::Show(const std::string& placementId, IVideoAdsShowListener* listener) {
    if (!listener) return;
    if (showing) {
        listener->OnVideoAdsShowFailure(placementId, VideoAdsShowError::AlreadyShowing,
                                        "an advert is on screen");
        return;
    }
    if (!loaded.count(placementId)) {
        listener->OnVideoAdsShowFailure(placementId, VideoAdsShowError::NotReady, "no advert loaded");
        return;
    }
    const std::weak_ptr<DemoVideoAdsSdk*> sdk = self;
    auto finished = [sdk, placementId, listener](VideoAdsShowCompletionState state) {
        const auto alive = sdk.lock();
        // A close that comes after the SDK is destroyed must stop here: the listener is a plain
        // pointer and may be gone as well.
        if (!alive || !*alive) return;
        (*alive)->showing = false;
        listener->OnVideoAdsShowComplete(placementId, state);
    };
    // On failure the advert stays loaded, as it is erased only once the screen is open.
    if (!DemoAdScreen::Open(KindOf(placementId), videoSeconds, std::move(finished))) {
        listener->OnVideoAdsShowFailure(placementId, VideoAdsShowError::InternalError, "nowhere to show");
        return;
    }
    loaded.erase(placementId);
    showing = true;
    listener->OnVideoAdsShowStart(placementId);
}
