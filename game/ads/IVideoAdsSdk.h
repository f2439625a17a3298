#pragma once

#include <string>

// The video-ad network's SDK as CustomVideoAds sees it: initialise with a game id, load and show
// placements, hide its banner; it answers through the listener interfaces, on the frame thread.
// DemoVideoAdsSdk is the one in this game.
enum class VideoAdsInitializationError { Unknown, InvalidArgument, InternalError };
enum class VideoAdsLoadError { Unknown, NoFill, InvalidArgument, Timeout, InternalError };
enum class VideoAdsShowError { Unknown, NotReady, NotInitialized, AlreadyShowing, InternalError };
// Undetermined: the SDK cannot tell whether the video ran to its end.
enum class VideoAdsShowCompletionState { Completed, Skipped, Unknown };

const char* ToString(VideoAdsShowCompletionState state);

class IVideoAdsInitializationListener {
  public:
    virtual ~IVideoAdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) = 0;
};

class IVideoAdsLoadListener {
  public:
    virtual ~IVideoAdsLoadListener() = default;
    virtual void OnVideoAdsAdLoaded(const std::string& placementId) = 0;
    virtual void OnVideoAdsFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                                        const std::string& message) = 0;
};

class IVideoAdsShowListener {
  public:
    virtual ~IVideoAdsShowListener() = default;
    virtual void OnVideoAdsShowFailure(const std::string& placementId, VideoAdsShowError error,
                                       const std::string& message) = 0;
    virtual void OnVideoAdsShowStart(const std::string& placementId) = 0;
    virtual void OnVideoAdsShowClick(const std::string& placementId) = 0;
    virtual void OnVideoAdsShowComplete(const std::string& placementId,
                                        VideoAdsShowCompletionState state) = 0;
};

// Listeners passed in must outlive the SDK's use of them; CustomVideoAds owns its SDK, so they do.
class IVideoAdsSdk {
  public:
    virtual ~IVideoAdsSdk() = default;
    virtual void Initialize(const std::string& gameId, bool testMode,
                            IVideoAdsInitializationListener* listener) = 0;
    virtual void Load(const std::string& placementId, IVideoAdsLoadListener* listener) = 0;
    virtual void Show(const std::string& placementId, IVideoAdsShowListener* listener) = 0;
    // Hides the SDK's banner and frees it.
    virtual void HideBanner() = 0;
};
