#include "ads/AdMediation.h"
#include "ads/CustomVideoAds.h"
#include "ads/DemoAdScreen.h"
#include "ads/DemoVideoAdsSdk.h"
#include "app/Automation.h"
#include "audio/AudioController.h"

// The "ads" and "audio" snapshot fields and the "ads" command: what the demo network has loaded,
// and ending the advert on screen as a player would.
namespace app {

namespace {

using Json = nlohmann::json;

// "ready" or "none" for one kind of advert, when the request names it.
void SetFill(const Json& request, const char* key, DemoAdScreen::Kind kind) {
    auto it = request.find(key);
    if (it == request.end()) return;
    if (!it->is_string() || (*it != "ready" && *it != "none")) {
        throw CommandError{std::string(key) + " must be \"ready\" or \"none\""};
    }
    AdMediation* layer = AdMediation::Instance();
    DemoVideoAdsSdk* demo = layer ? layer->DemoNetwork() : nullptr;
    CustomVideoAds* video = layer ? layer->VideoNetwork() : nullptr;
    if (!demo || !video) throw CommandError{"no demo ad network"};
    const bool ready = *it == "ready";
    demo->SetFill(kind, ready);
    const bool rewarded = kind == DemoAdScreen::Kind::Rewarded;
    const bool available = rewarded ? video->IsRewardVideoAvailable() : video->IsInterstitialAvailable();
    // The network is asked again, so the adapter's readiness follows at once.
    if (available != ready) rewarded ? video->ReloadRewarded() : video->ReloadInterstitial();
}

Json AdsCommand(const Json& request) {
    if (auto it = request.find("finish"); it != request.end()) {
        if (!it->is_string() || (*it != "completed" && *it != "skipped")) {
            throw CommandError{"finish must be \"completed\" or \"skipped\""};
        }
        DemoAdScreen* screen = DemoAdScreen::Current();
        if (!screen) throw CommandError{"no advert on screen"};
        screen->Finish(*it == "completed");
        return Json::object();
    }
    if (!request.contains("rewarded") && !request.contains("interstitial")) {
        throw CommandError{"ads needs rewarded, interstitial or finish"};
    }
    SetFill(request, "rewarded", DemoAdScreen::Kind::Rewarded);
    SetFill(request, "interstitial", DemoAdScreen::Kind::Interstitial);
    return Json::object();
}

Json AdsState() {
    const DemoAdScreen* screen = DemoAdScreen::Current();
    Json showing = nullptr;
    if (screen) showing = screen->AdKind() == DemoAdScreen::Kind::Rewarded ? "rewarded" : "interstitial";
    return {{"showing", showing},
            {"banner", AdMediation::IsBannerOnScreen()},
            {"rewardedReady", AdMediation::IsRewardVideoAvailable()},
            {"interstitialReady", AdMediation::IsInterstitialAvailable()}};
}

// Merged into the driver's "audio" object, which already holds the sounds played.
Json AudioState() {
    const AudioController* audio = AudioController::Ins();
    const engine::AudioClipPtr music = audio ? audio->PlayingMusic() : nullptr;
    return {{"music", music ? Json(music->name) : Json(nullptr)},
            {"musicMuted", audio && audio->IsMusicMuted()}};
}

}  // namespace

void RegisterAdsAutomation(AutomationDriver& driver) {
    driver.RegisterCommand("ads", AdsCommand);
    driver.RegisterStateField("ads", AdsState);
    driver.RegisterStateField("audio", AudioState);
}

}  // namespace app
