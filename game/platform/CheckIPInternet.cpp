/*
 * Fetches the geolocation service's JSON through WebRequest and hands the callback the country
 * that IpLocation reads from it, or an empty string on failure.
 */
#include "platform/CheckIPInternet.h"

#include <utility>

#include "engine/Log.h"
#include "platform/IpLocation.h"
#include "platform/NetworkConfig.h"
#include "platform/WebRequest.h"

void CheckIPInternet::CheckIPCountry(engine::Component* target,
                                     std::function<void(const std::string&)> callback) {
    // With nobody to tell, no request is sent.
    if (!callback) return;
    const std::string& service = NetworkConfig::Current().geolocationUrl;
    // An unconfigured service fails like an unreachable one, through the same path.
    const std::string url = service.empty() ? "" : service + JSON_PATH;
    WebRequest::Get(target, url, TIMEOUT_SECONDS, MAX_ANSWER_BYTES,
                    [callback = std::move(callback)](const engine::HttpResponse& response) {
                        if (!response.Ok()) {
                            engine::log::Info("country lookup: " + WebRequest::ErrorText(response));
                            callback("");
                            return;
                        }
                        const auto location = IpLocation::FromJson(response.body);
                        // An object whose country is missing, not a string or too long also ends
                        // as "", because IpLocation leaves that field empty.
                        callback(location ? location->country : "");
                    });
}
