/*
 * Keeps one action per view id for each advert event and runs it when the mediation layer or the
 * platform reports that event. ShowAd turns the outcome of a rewarded video into rewarded and
 * closed actions or a failure action, while text callbacks go through ParseViewId and RunFor.
 * Registering an action again for the same id replaces the earlier one.
 */
#include "ads/AndroidAdBridge.h"

#include <cctype>
#include <climits>
#include <vector>

#include "ads/AdMediation.h"
#include "ads/AdViewIDConstants.h"
#include "ads/AppRewardAd.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {
engine::Ref<AndroidAdBridge> instance;

// Whole decimal integers only ("3", " -12 "); anything else is not a view id.
bool ParseViewId(const std::string& text, int& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) negative = text[begin++] == '-';
    // Blank text or a lone sign has no digits and is refused.
    if (begin == end) return false;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        // Stops long input before value can overflow. One above INT_MAX is let through because
        // "-2147483648" needs that magnitude; the range check after the sign is applied refuses
        // "2147483648".
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN) return false;
    out = static_cast<int>(value);
    return true;
}
}  // namespace

AndroidAdBridge* AndroidAdBridge::Instance() {
    if (!instance) CreatePersistent();
    return instance.Get();
}

AndroidAdBridge* AndroidAdBridge::Existing() {
    return instance.Get();
}

void AndroidAdBridge::CreatePersistent() {
    if (instance || !engine::Engine::Exists()) return;
    auto root = std::make_unique<engine::Node>("AndroidAdBridge");
    BuildTemplate(*root);
    engine::Engine& e = engine::Engine::Get();
    e.DontDestroyOnLoad(e.AdoptNode(std::move(root), nullptr));
}

void AndroidAdBridge::BuildTemplate(engine::Node& root) {
    root.AddComponent<AndroidAdBridge>();
}

void AndroidAdBridge::ResetStatics() {
    instance.Reset();
}

void AndroidAdBridge::Awake() {
    // The newest bridge takes over, and the test in OnDestroy keeps an older one from clearing it.
    instance = this;
    // The maps are emptied before setup receives the bridge, so that actions registered during
    // setup are kept.
    adLoadedActions.clear();
    adRewardedActions.clear();
    adClickedActions.clear();
    adClosedActions.clear();
    adFailureActions.clear();
    AppRewardAd::setup(this);
}

void AndroidAdBridge::OnDestroy() {
    if (instance == this) instance.Reset();
}

void AndroidAdBridge::LoadAd(int) {}

void AndroidAdBridge::ShowAd(int viewId) {
    if (viewId == AdViewIDConstants::ResetGame) return;
    const engine::Ref<AndroidAdBridge> self(this);
    // With no video ready the mediation layer drops this callback, so none of the actions below
    // runs.
    AdMediation::ShowRewardedVideo([self, viewId](bool rewarded) {
        if (!self) return;
        if (rewarded) {
            Run(self->adRewardedActions, viewId);
            // Tested again because the rewarded action may have destroyed the bridge.
            if (self) Run(self->adClosedActions, viewId);
        } else {
            // A video not watched to the end counts as a failure here, and the closed action is
            // not run.
            Run(self->adFailureActions, viewId);
        }
    });
}

bool AndroidAdBridge::IsAdLoaded(int viewId) const {
    return viewId == AdViewIDConstants::ResetGame ? AdMediation::IsInterstitialAvailable()
                                                  : AdMediation::IsRewardVideoAvailable();
}

void AndroidAdBridge::OnRewardedVideoLoaded() {
    // Copied first: an action may register a replacement, or destroy this bridge.
    std::vector<Action> actions;
    for (const auto& [viewId, action] : adLoadedActions) {
        // The interstitial view is left out because this event concerns rewarded videos only; null
        // actions are dropped so that the loop below can call each one.
        if (viewId != AdViewIDConstants::ResetGame && action) actions.push_back(action);
    }
    for (const Action& action : actions) action();
}

void AndroidAdBridge::OnVideoShown() {
    if (engine::Engine::Exists()) engine::Engine::Get().SetTimeScale(0);
}

void AndroidAdBridge::OnVideoClosed() {
    if (engine::Engine::Exists()) engine::Engine::Get().SetTimeScale(1);
}

void AndroidAdBridge::Run(const ActionMap& actions, int viewId) {
    auto it = actions.find(viewId);
    if (it == actions.end() || !it->second) return;
    const Action action = it->second;  // the action may register a replacement for itself
    action();
}

void AndroidAdBridge::RunFor(const ActionMap& actions, const std::string& viewIdString) {
    int viewId = 0;
    // " 3 " runs the action of view 3, while "3a" runs nothing.
    if (ParseViewId(viewIdString, viewId)) Run(actions, viewId);
}
