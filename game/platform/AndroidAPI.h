#pragma once

#include <optional>
#include <string>

#include "platform/IPlatformAPI.h"

// The platform service of this build: fixed answers for the hooks a store build would forward,
// the host's toast, and the run's test configuration (--test-config). Created by Core::Reg.
class AndroidAPI : public IPlatformAPI {
  public:
    void Initialize() override;
    void HidePlatformSplash() override {}
    std::string GetVersionName() override;
    void ShowToast(const std::string& message) override;
    void PerformHapticFeedback() override {}
    std::optional<std::string> GetViewConfig(const std::string&) override { return std::nullopt; }
    void ShareGame() override;
    void ContactUs() override {}
    void RateUs() override;
    void PrintLog(const std::string&) override {}
    void SyncTime() override {}
    void ShowFAQ() override {}
    void RequestNotification() override {}
    void UpdateCoinValue(int) override {}
    int GetAdLimitTestType() override { return 1; }
    int GetAdLimitCount() override { return 10; }
    int GetAdLimitTime() override { return 14400; }
    std::string GetLevelConfig() override { return ""; }
    int GetAdChestTestType() override { return 1; }
    bool IsLevelDiffInterferenceFucEnable() override { return false; }
    double GetAvgUsedPropRatio() override { return 0.4; }
    std::string GetTestConfig() override;
    std::string GetTestGroup() override { return ""; }
    void QureyUserGroup(int, int, int) override {}

    // Analytics hooks of a store build; nothing is recorded here.
    void ReportEventByFireBase(const std::string&, const std::string&) {}
    void RecordFbAppEvent(const std::string&) {}
    void RecordFbAppEvent(const std::string&, const std::string&, const std::string&) {}

    static constexpr int TARGET_FRAME_RATE = 60;
};
