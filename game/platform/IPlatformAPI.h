#pragma once

#include <optional>
#include <string>

// The game's one doorway to the host platform: start-up, toasts, sharing and rating, and the
// remote configuration. The single instance lives in Core::Reg::PlatformAPI(); every call is
// synchronous.
class IPlatformAPI {
  public:
    virtual ~IPlatformAPI() = default;

    // Prepares the platform for play (the frame rate).
    virtual void Initialize() = 0;
    virtual void HidePlatformSplash() = 0;
    // The application's version ("1.0.0").
    virtual std::string GetVersionName() = 0;
    // A short message over the game.
    virtual void ShowToast(const std::string& message) = 0;
    virtual void PerformHapticFeedback() = 0;
    // The platform's configuration of an advert view; nullopt when it has none.
    virtual std::optional<std::string> GetViewConfig(const std::string& viewId) = 0;
    virtual void ShareGame() = 0;
    virtual void ContactUs() = 0;
    virtual void RateUs() = 0;
    virtual void PrintLog(const std::string& msg) = 0;
    virtual void SyncTime() = 0;
    virtual void ShowFAQ() = 0;
    virtual void RequestNotification() = 0;
    // Tells the platform the wallet's new count.
    virtual void UpdateCoinValue(int coin) = 0;
    virtual int GetAdLimitTestType() = 0;
    virtual int GetAdLimitCount() = 0;
    // Seconds.
    virtual int GetAdLimitTime() = 0;
    virtual std::string GetLevelConfig() = 0;
    virtual int GetAdChestTestType() = 0;
    virtual bool IsLevelDiffInterferenceFucEnable() = 0;
    virtual double GetAvgUsedPropRatio() = 0;
    // The remote test configuration as JSON text ("" when there is none).
    virtual std::string GetTestConfig() = 0;
    virtual std::string GetTestGroup() = 0;
    virtual void QureyUserGroup(int level, int error, int hint) = 0;
};
