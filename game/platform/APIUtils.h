#pragma once

#include <functional>
#include <string>

namespace engine {
class Component;
}

// Sharing, rating, mail and the store version check, on the host's services and HTTP. Called by
// the platform service and the rate buttons of the pause and win dialogs.
class APIUtils {
  public:
    // The store's web page of an application: STORE_WEB_DETAILS + "?id=" + identifier.
    static constexpr const char* STORE_WEB_DETAILS = "https://woodcraft.games/store/apps/details";
    static constexpr const char* MARKET_DETAILS = "market://details?id=";
    static constexpr const char* PRODUCT_NAME = "Timberfit";
    static constexpr const char* SHARE_TOAST = "Store link copied to the clipboard";

    // Without a share sheet the store link goes to the clipboard, and a toast says so.
    static void ShareApp();
    // Opens the store's page for this app; where the store scheme cannot be opened, its web page.
    static void RateApp();
    static void MoreGame(const std::string& url);
    static void SendMail(const std::string& mailSupport);
    // Form-encodes text, spaces as "%20".
    static std::string MyEscapeURL(const std::string& text);
    // Compares the store's current version with ours (major.minor) as a task on `script`; calls
    // back when they differ. Fails silently.
    static void CheckVesion(engine::Component* script, std::function<void()> callback);

    // This application's store web page, with its identifier as the `id` query value.
    static std::string StoreWebPage();
    // The version read from a store page: "Current Version" and the 100 characters from there,
    // without tags and anything but digits, dots, 'Z' and Hangul syllables.
    static std::string ExtractStoreVersion(const std::string& page);
    // The first two dot-separated parts joined by "."; empty when there are fewer than two.
    static std::string MajorMinor(const std::string& version);
};
