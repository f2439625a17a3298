#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"

namespace engine {
class Node;
}

// The one bridge between the game's ad placements and the mediation layer: it keeps, per view id,
// what to run when an advert of that view is rewarded, clicked, closed or fails, starts rewarded
// videos, answers availability, and receives the platform's callbacks (view ids as decimal text).
// Lives for the whole run on its own persistent object; the placements and dialogs call it.
class AndroidAdBridge : public engine::Component {
  public:
    using Action = std::function<void()>;

    // The bridge; made (with the mediation layer) on first use when no scene has made one.
    static AndroidAdBridge* Instance();
    // The bridge if one lives; never creates.
    static AndroidAdBridge* Existing();
    // Makes the persistent bridge object unless one lives.
    static void CreatePersistent();
    // The template "AndroidAdBridge": a root holding the bridge.
    static void BuildTemplate(engine::Node& root);
    static void ResetStatics();

    void Awake() override;
    void OnDestroy() override;

    void LoadAd(int viewId);
    // View id 2: nothing. Others: a rewarded video through the mediation layer.
    void ShowAd(int viewId);
    // View id 2 asks for an interstitial, any other for a rewarded video.
    bool IsAdLoaded(int viewId) const;
    bool IsAdLoadedWhenShow(int viewId) const { return IsAdLoaded(viewId); }
    bool IsLoadAdOnVideoClose(int viewId) const { return IsAdLoaded(viewId); }

    void RegisterAdLoaded(int viewId, Action action) { adLoadedActions[viewId] = std::move(action); }
    void RegisterAdRewarded(int viewId, Action action) { adRewardedActions[viewId] = std::move(action); }
    void RegisterAdClicked(int viewId, Action action) { adClickedActions[viewId] = std::move(action); }
    void RegisterAdClosed(int viewId, Action action) { adClosedActions[viewId] = std::move(action); }
    void RegisterAdFailure(int viewId, Action action) { adFailureActions[viewId] = std::move(action); }

    // Platform callbacks; text that is not a decimal integer is ignored.
    void OnAdRewarded(const std::string& viewIdString) { RunFor(adRewardedActions, viewIdString); }
    void OnAdClicked(const std::string& viewIdString) { RunFor(adClickedActions, viewIdString); }
    void OnAdClosed(const std::string& viewIdString) { RunFor(adClosedActions, viewIdString); }
    void OnAdFailure(const std::string& viewIdString) { RunFor(adFailureActions, viewIdString); }
    void OnAdLoaded(const std::string& viewIdString) { RunFor(adLoadedActions, viewIdString); }
    // The mediation layer loaded a rewarded video: every rewarded placement can show it.
    void OnRewardedVideoLoaded();
    // A full-screen video went on screen: game time stops until OnVideoClosed.
    void OnVideoShown();
    void OnVideoClosed();

  private:
    using ActionMap = std::map<int, Action>;
    static void Run(const ActionMap& actions, int viewId);
    static void RunFor(const ActionMap& actions, const std::string& viewIdString);

    ActionMap adLoadedActions;
    ActionMap adRewardedActions;
    ActionMap adClickedActions;
    ActionMap adClosedActions;
    ActionMap adFailureActions;
};
