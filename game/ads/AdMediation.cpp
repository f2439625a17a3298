/*
 * Routes the game's advert requests to the first network adapter that reports one ready. Awake
 * claims the single instance and Configure loads the settings, wires the adapters' callbacks and
 * initialises them. Full-screen requests share fullscreenPending, which blocks a second one until
 * the adapter reports a close or a failure. An interstitial's completion can be reached from
 * either of those paths, so it is wrapped to run once.
 */
#include "ads/AdMediation.h"

#include <memory>

#include "ads/AndroidAdBridge.h"
#include "ads/CustomVideoAds.h"
#include "ads/DemoAdScreen.h"
#include "ads/DemoBannerAds.h"
#include "ads/DemoVideoAdsSdk.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace {
engine::Ref<AdMediation> instance;

// Wraps a completion so that whichever path reaches it first runs it, and only that one.
template <class... Args>
std::function<void(Args...)> Once(std::function<void(Args...)> completion) {
    // The slot is shared by all copies of the returned function, so the copy kept in
    // pendingInterstitial and the one held by an adapter count as the same completion.
    auto slot = std::make_shared<std::function<void(Args...)>>(std::move(completion));
    return [slot](Args... args) {
        if (!*slot) return;
        // Emptied before the call, so a completion that leads back to this wrapper while running
        // finds nothing left to run. The test above also covers a completion that was null from
        // the start.
        auto run = std::move(*slot);
        *slot = nullptr;
        run(args...);
    };
}
}  // namespace

AdMediation* AdMediation::Instance() {
    if (!instance) CreatePersistent();
    return instance.Get();
}

AdMediation* AdMediation::Existing() {
    return instance.Get();
}

void AdMediation::CreatePersistent() {
    // The instance reference is filled by Awake, not here. Without an engine nothing is made, and
    // Instance then returns null.
    if (instance || !engine::Engine::Exists()) return;
    auto root = std::make_unique<engine::Node>("AdMediation");
    BuildTemplate(*root);
    engine::Engine::Get().AdoptNode(std::move(root), nullptr);
}

void AdMediation::BuildTemplate(engine::Node& root) {
    // The adapters wake before the layer, which then configures them.
    root.AddComponent<CustomVideoAds>();
    root.AddComponent<DemoBannerAds>();
    root.AddComponent<AdMediation>();
}

void AdMediation::ResetStatics() {
    instance.Reset();
}

void AdMediation::Awake() {
    if (instance && instance != this) {
        // A scene that brings its own copy does not replace the first.
        engine::Engine::Get().Destroy(node);
        // Leaving before Configure keeps the extra copy from initialising its own adapters.
        return;
    }
    instance = this;
    engine::Engine::Get().DontDestroyOnLoad(node);
    Configure();
}

void AdMediation::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the layer that stays.
    if (instance == this) instance.Reset();
}

void AdMediation::Configure() {
    engine::Engine& e = engine::Engine::Get();
    settings = AdSettings::Load(e.DataDir() / AdSettings::FILE_NAME);
    videoNetwork = GetComponent<CustomVideoAds>();
    bannerNetwork = GetComponent<DemoBannerAds>();
    adapters.clear();
    const engine::Ref<AdMediation> self(this);
    const auto failed = [self](bool interstitial) {
        if (self) self->OnShowFailed(interstitial);
    };
    // Placements hear of a rewarded video through the bridge, which owns their loaded actions.
    const auto loaded = [](bool interstitial) {
        if (interstitial) return;
        if (AndroidAdBridge* bridge = AndroidAdBridge::Existing()) bridge->OnRewardedVideoLoaded();
    };
    if (videoNetwork) {
        auto sdk = std::make_unique<DemoVideoAdsSdk>();
        // The ids of each record are registered, whatever its platform or enabled flag; the
        // records themselves are passed to InitializeAds below.
        for (const PlatformSettings& record : settings.videoNetwork) {
            sdk->SetPlacementKind(record.interstitialId, DemoAdScreen::Kind::Interstitial);
            sdk->SetPlacementKind(record.rewardedId, DemoAdScreen::Kind::Rewarded);
        }
        sdk->SetVideoSeconds(settings.demoVideoSeconds);
        videoNetwork->SetSdk(std::move(sdk));
        videoNetwork->debug = settings.debug;
        videoNetwork->onShowFailed = failed;
        videoNetwork->onAdLoaded = loaded;
        adapters.push_back(videoNetwork);
    }
    if (bannerNetwork) {
        bannerNetwork->available = settings.bannerEnabled;
        bannerNetwork->onShowFailed = failed;
        adapters.push_back(bannerNetwork);
    }
    // Tested after the wiring: with adverts off the adapters are configured but not initialised,
    // and the accessors still return them.
    if (!settings.enabled) {
        engine::log::Info("adverts are switched off in the ad settings");
        return;
    }
    for (IAdNetworkAdapter* adapter : adapters) adapter->InitializeAds(settings.videoNetwork);
}

DemoVideoAdsSdk* AdMediation::DemoNetwork() const {
    // The adapter can hold another kind of SDK, in which case the cast gives null, as it does when
    // there is no video adapter.
    return videoNetwork ? dynamic_cast<DemoVideoAdsSdk*>(videoNetwork->Sdk()) : nullptr;
}

// --- interstitials ---

void AdMediation::ShowInterstitial(InterstitialClosed completion) {
    if (AdMediation* layer = Instance()) return layer->DoShowInterstitial(std::move(completion));
    if (completion) completion();
}

bool AdMediation::InterstitialTooSoon() const {
    // Before the first close there is no time to compare, so nothing is too soon. With an interval
    // of 60 and a close at 100, a request at 159 is refused and one at 160 passes.
    return lastInterstitialClosed &&
           engine::Engine::Get().RealTime() - *lastInterstitialClosed < settings.interstitialIntervalSeconds;
}

void AdMediation::DoShowInterstitial(InterstitialClosed completion) {
    const InterstitialClosed once = Once(std::move(completion));
    if (settings.enabled && !fullscreenPending && !InterstitialTooSoon()) {
        for (IAdNetworkAdapter* adapter : adapters) {
            if (!adapter->IsInterstitialAvailable()) continue;
            // Both members are set before the adapter is called, because it may close or fail
            // within the call; set afterwards, they would stay pending for an advert that is
            // already over.
            fullscreenPending = true;
            pendingInterstitial = once;
            const engine::Ref<AdMediation> self(this);
            adapter->ShowInterstitial([self, once] {
                if (self) {
                    // The state is cleared before the completion runs, so the completion sees no
                    // pending advert. The pacing time is taken only here, so a failed show does
                    // not start the interval.
                    self->fullscreenPending = false;
                    self->pendingInterstitial = nullptr;
                    self->lastInterstitialClosed = engine::Engine::Get().RealTime();
                }
                // Outside the test on self: the caller gets its completion even if the layer was
                // destroyed while the advert was showing.
                once();
            });
            return;
        }
    }
    // Reached when adverts are off, one is pending, it is too soon or no adapter is ready; the
    // caller continues at once.
    once();
}

bool AdMediation::IsInterstitialAvailable() {
    AdMediation* layer = Instance();
    if (!layer || !layer->settings.enabled) return false;
    for (IAdNetworkAdapter* adapter : layer->adapters) {
        if (adapter->IsInterstitialAvailable()) return true;
    }
    return false;
}

// --- rewarded videos ---

void AdMediation::ShowRewardedVideo(CompleteMethod completion) {
    if (AdMediation* layer = Instance()) layer->DoShowRewardedVideo(std::move(completion));
}

void AdMediation::DoShowRewardedVideo(CompleteMethod completion) {
    if (!settings.enabled || fullscreenPending) return;
    for (IAdNetworkAdapter* adapter : adapters) {
        if (!adapter->IsRewardVideoAvailable()) continue;
        const engine::Ref<AdMediation> self(this);
        fullscreenPending = true;
        adapter->ShowRewardVideo(Once(CompleteMethod([self, completion](bool rewarded) {
            // Cleared first, so that the completion can start another full-screen advert.
            if (self) self->fullscreenPending = false;
            if (completion) completion(rewarded);
        })));
        return;
    }
}

bool AdMediation::IsRewardVideoAvailable() {
    AdMediation* layer = Instance();
    if (!layer || !layer->settings.enabled) return false;
    for (IAdNetworkAdapter* adapter : layer->adapters) {
        if (adapter->IsRewardVideoAvailable()) return true;
    }
    return false;
}

void AdMediation::OnShowFailed(bool interstitial) {
    fullscreenPending = false;
    // The interstitial's caller still waits for its completion: it runs now, as for no advert.
    if (interstitial && pendingInterstitial) {
        // Moved out and cleared before the call, since the completion may request another
        // interstitial and fill the member anew. An adapter that later reports a close as well
        // finds the shared slot empty.
        const InterstitialClosed run = std::move(pendingInterstitial);
        pendingInterstitial = nullptr;
        run();
    }
}

// --- banner and flags ---

void AdMediation::ShowBanner(BannerPosition position, BannerType bannerType) {
    AdMediation* layer = Instance();
    if (!layer || !layer->settings.enabled || !layer->settings.bannerEnabled) return;
    for (IAdNetworkAdapter* adapter : layer->adapters) {
        if (!adapter->IsBannerAvailable()) continue;
        const engine::Ref<AdMediation> self(layer);
        adapter->ShowBanner(position, bannerType, [self](bool shown, BannerPosition, BannerType) {
            // The flag follows what the adapter reports, not the request, so it stays unchanged
            // until the callback arrives.
            if (self) self->bannerOnScreen = shown;
        });
        return;
    }
}

void AdMediation::HideBanner() {
    AdMediation* layer = Instance();
    if (!layer) return;
    // All adapters are told, because the layer does not record which one showed the banner.
    for (IAdNetworkAdapter* adapter : layer->adapters) adapter->HideBanner();
    layer->bannerOnScreen = false;
}

bool AdMediation::IsBannerOnScreen() {
    // Uses Existing so that a mere query does not create the layer.
    AdMediation* layer = Existing();
    return layer && layer->bannerOnScreen;
}

bool AdMediation::IsTestModeOn() {
    AdMediation* layer = Instance();
    return layer && layer->settings.testMode;
}

bool AdMediation::ConsumeBackKey() {
    DemoAdScreen* screen = DemoAdScreen::Current();
    if (!screen) return false;
    screen->CloseByPlayer();
    return true;
}
