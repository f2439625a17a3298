#pragma once

#include <string>
#include <vector>

#include "support/GameFixture.h"

// The real game on the headless backend, with shortcuts for the dialog and home-screen tests:
// stored settings, the dialog stack and panels as the automation snapshot reports them.
class UiFixture : public GameFixture {
protected:
    nlohmann::json Setting(const std::string& key) {
        return Cmd({{"cmd", "settings"}, {"get", {key}}})["values"][key];
    }
    void SetSettings(const nlohmann::json& values) { Cmd({{"cmd", "settings"}, {"set", values}}); }
    std::vector<std::string> Dialogs() { return State()["dialogs"].get<std::vector<std::string>>(); }
    std::vector<std::string> Panels() { return State()["panels"].get<std::vector<std::string>>(); }
    std::string Scene() { return State()["scene"].get<std::string>(); }
    nlohmann::json Ads() { return State()["ads"]; }
    void SetAds(const std::string& rewarded, const std::string& interstitial) {
        Cmd({{"cmd", "ads"}, {"rewarded", rewarded}, {"interstitial", interstitial}});
    }
    void FinishAd(const std::string& how) { Cmd({{"cmd", "ads"}, {"finish", how}}); }
    // The text of the topmost active label of that name ("" when none).
    std::string LabelText(const std::string& name);
    // Whether an active node of that name exists.
    bool Showing(const std::string& name) { return E().Find(name) != nullptr; }
    // Sounds played since the last snapshot.
    std::vector<std::string> Played() { return State()["audio"]["played"].get<std::vector<std::string>>(); }
};
