#pragma once

#include <optional>
#include <string>

// The geolocation service's answer, one field per key; "as" is stored as `_as`. Filled by
// CheckIPInternet from untrusted JSON: fields of the wrong type stay empty.
struct IpLocation {
    std::string _as;
    std::string city;
    std::string country;
    std::string countryCode;
    std::string isp;
    float lat = 0.0f;
    float lon = 0.0f;
    std::string org;
    std::string query;
    std::string region;
    std::string regionName;
    std::string status;
    std::string timezone;
    std::string zip;

    // nullopt when the text is not a JSON object.
    static std::optional<IpLocation> FromJson(const std::string& text);
};
