#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ads/IAdNetworkAdapter.h"

// The mediation layer's configuration: whether adverts run at all, test mode, interstitial pacing,
// the banner, and the video network's ids per platform. Read once by AdMediation from "ads.json"
// in the data directory; no file gives the defaults, a damaged one the defaults (with a log line),
// a field of the wrong type or range its default. Ids are not secrets and nothing here is.
//
//   {"enabled": true, "testMode": false, "banner": true, "debug": false,
//    "interstitialIntervalSeconds": 60, "demoVideoSeconds": 5,
//    "videoNetwork": [{"platform": "Android", "enabled": true, "appId": "...", "bannerId": "...",
//                      "interstitialId": "...", "rewardedId": "..."}]}
struct AdSettings {
    static constexpr const char* FILE_NAME = "ads.json";

    bool enabled = true;
    bool testMode = false;
    bool bannerEnabled = true;
    bool debug = false;  // the adapters' detailed log lines
    // Real-time seconds from the close of one interstitial before the next may show.
    float interstitialIntervalSeconds = 60.0f;
    // Length of the demo network's full-screen adverts.
    float demoVideoSeconds = 5.0f;
    std::vector<PlatformSettings> videoNetwork;

    static AdSettings Defaults();
    static AdSettings Parse(const std::string& text);
    static AdSettings Load(const std::filesystem::path& file);
};
