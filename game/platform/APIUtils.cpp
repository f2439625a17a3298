/*
 * Passes share, rate and mail requests to the engine's host, which may be absent, so it is tested
 * before use. The version check runs in stages: CheckVesion queues a task, the task requests the
 * store page over HTTP, and the response handler first asks HostStillAsking whether the component
 * still wants the answer. CompareVersions then cuts the version out of the page, reduces both
 * versions to major.minor and calls back if they differ. A failure along the way ends the check
 * without a callback.
 */
#include "platform/APIUtils.h"

#include <cstdint>

#include "BuildInfo.h"
#include "Core/Reg.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/IPlatformAPI.h"
#include "storage/SettingsKeys.h"

namespace {

constexpr const char* VERSION_MARKER = "Current Version";
// Counted in bytes from the start of the marker, whose own 15 bytes leave 85 for markup and the
// version.
constexpr size_t VERSION_WINDOW = 100;
constexpr float STORE_TIMEOUT_SECONDS = 15.0f;
constexpr size_t STORE_PAGE_MAX_BYTES = 4u << 20;

// Null before the engine exists or when the platform supplies no host, so callers must test it.
engine::IHost* Host() {
    return engine::Engine::Exists() ? engine::Engine::Get().platform().host : nullptr;
}

void OpenURL(const std::string& url) {
    if (engine::IHost* host = Host()) host->OpenURL(url);
}

std::string WithoutTags(const std::string& text) {
    std::string out;
    bool inTag = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inTag) {
            if (c == '>') inTag = false;
            continue;
        }
        // A "<" that never closes is not a tag and stays (it is then dropped as a non-digit).
        if (c == '<' && text.find('>', i + 1) != std::string::npos) {
            inTag = true;
            continue;
        }
        out += c;
    }
    return out;
}

// Keeps 'Z', '.', digits and Hangul syllables (U+AC00 to U+D7A3); drops everything else, including
// bytes that are not valid UTF-8 (the window may cut a character in two).
std::string VersionCharacters(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == 'Z' || c == '.' || (c >= '0' && c <= '9')) out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the length; a stray continuation byte (0x80 to 0xBF) gets 1 and is
        // skipped below.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length == 1 || i + length > text.size()) {
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, and the loop adds six per following byte: EA B0 80
        // gives 0xA, 0x2B0, then 0xAC00, the first Hangul syllable.
        uint32_t code = c & (0x3F >> (length - 1));
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Steps over the lead byte alone, so that plain characters after a broken sequence
            // survive: E2 followed by "1.4" still yields "1.4".
            ++i;
            continue;
        }
        if (code >= 0xAC00 && code <= 0xD7A3) out.append(text, i, length);
        i += length;
    }
    return out;
}

// The host that asked is still there, active, and has not been switched off and on meanwhile.
bool HostStillAsking(const engine::Ref<engine::Component>& host, uint32_t epoch) {
    const engine::Component* live = host.Get();
    // A changed epoch rejects the answer even if the component is active again by now.
    if (!live || live->IsDestroyPending() || live->HostEpoch() != epoch || !live->node) return false;
    for (const engine::Node* n = live->node; n; n = n->Parent()) {
        if (n->IsDestroyPending()) return false;
    }
    return live->node->ActiveInHierarchy();
}

// Tests for equality, not order: a store at 1.2 calls back for an app at 1.3 just as a store at
// 1.4 does.
void CompareVersions(const std::string& page, const std::function<void()>& callback) {
    const std::string store = APIUtils::MajorMinor(APIUtils::ExtractStoreVersion(page));
    const std::string own = APIUtils::MajorMinor(Core::Reg::PlatformAPI().GetVersionName());
    if (store.empty() || own.empty()) return;
    if (store != own) {
        if (callback) callback();
        return;
    }
    auto& settings = engine::Engine::Get().settings();
    if (settings.HasKey(SettingsKeys::SHOW_UPDATEPOPUP_TIME))
        settings.DeleteKey(SettingsKeys::SHOW_UPDATEPOPUP_TIME);
}

}  // namespace

std::string APIUtils::StoreWebPage() {
    return std::string(STORE_WEB_DETAILS) + "?id=" + engine::build::APP_ID;
}

void APIUtils::ShareApp() {
    engine::IHost* host = Host();
    if (!host) return;
    host->Share(StoreWebPage(), SHARE_TOAST);
}

void APIUtils::RateApp() {
    engine::IHost* host = Host();
    if (!host) return;
    if (!host->OpenURL(std::string(MARKET_DETAILS) + engine::build::APP_ID)) host->OpenURL(StoreWebPage());
}

void APIUtils::MoreGame(const std::string& url) {
    OpenURL(url);
}

void APIUtils::SendMail(const std::string& mailSupport) {
    OpenURL("mailto:" + mailSupport + "?subject=" + MyEscapeURL(PRODUCT_NAME) + "&body=" + MyEscapeURL(""));
}

std::string APIUtils::MyEscapeURL(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative signed byte would make c >> 4 a negative index. Text
    // is encoded byte by byte, so UTF-8 "é" (C3 A9) becomes "%C3%A9".
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form encoding's "+", as the mail clients want it
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

std::string APIUtils::ExtractStoreVersion(const std::string& page) {
    const size_t at = page.find(VERSION_MARKER);
    if (at == std::string::npos) return "";
    // Tags go first so that digits inside their attributes are not taken for the version: "Current
    // Version</div><span>1.4.2" becomes "Current Version1.4.2" and then "1.4.2".
    return VersionCharacters(WithoutTags(page.substr(at, VERSION_WINDOW)));
}

std::string APIUtils::MajorMinor(const std::string& version) {
    const size_t first = version.find('.');
    if (first == std::string::npos) return "";
    const size_t second = version.find('.', first + 1);
    // With "1.4.2" second is 3, giving "1.4"; with "1.4" it is npos, and substr then returns the
    // whole text.
    return version.substr(0, second);
}

void APIUtils::CheckVesion(engine::Component* script, std::function<void()> callback) {
    if (!script || !engine::Engine::Exists()) return;
    auto request = [script, callback = std::move(callback)] {
        engine::IHttp* http = engine::Engine::Get().platform().http;
        if (!http) return;  // no network on this platform
        const std::string url = StoreWebPage() + "&hl=en";
        // The answer arrives frames later; it counts only while the component that asked is still
        // there and active.
        const engine::Ref<engine::Component> host(script);
        // Read when the task runs, not when CheckVesion was called, so HostStillAsking measures
        // changes from the moment of the request.
        const uint32_t epoch = script->HostEpoch();
        http->Get(url, STORE_TIMEOUT_SECONDS, STORE_PAGE_MAX_BYTES,
                  [host, epoch, url, callback](const engine::HttpResponse& response) {
                      if (!HostStillAsking(host, epoch)) return;
                      engine::log::Info("Store URL : " + url);
                      if (!response.Ok()) return;
                      CompareVersions(response.body, callback);
                  });
    };
    engine::Engine::Get().scheduler().RunAfter(script, 0.0f, std::move(request), true);
}
