/*
 * Copies the known keys of a JSON object into an IpLocation, each on its own, so one bad field
 * does not spoil the rest. Only text that is not a JSON object is refused; "{}" gives a location
 * with every field at its default.
 */
#include "platform/IpLocation.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"

namespace {

constexpr size_t MAX_FIELD_LENGTH = 256;

void ReadString(const nlohmann::json& root, const char* key, std::string& out) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_string()) return;
    const auto& text = it->get_ref<const std::string&>();
    // A longer value is dropped whole, not cut short, so the field keeps its default.
    if (text.size() <= MAX_FIELD_LENGTH) out = text;
}

// Whole numbers count too, so 52 reads as 52.0, but a quoted "52" leaves the default.
void ReadFloat(const nlohmann::json& root, const char* key, float& out) {
    const auto it = root.find(key);
    if (it != root.end() && it->is_number()) out = it->get<float>();
}

}  // namespace

std::optional<IpLocation> IpLocation::FromJson(const std::string& text) {
    const nlohmann::json root = engine::ParseJson(text);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    IpLocation location;
    ReadString(root, "as", location._as);
    ReadString(root, "city", location.city);
    ReadString(root, "country", location.country);
    ReadString(root, "countryCode", location.countryCode);
    ReadString(root, "isp", location.isp);
    ReadFloat(root, "lat", location.lat);
    ReadFloat(root, "lon", location.lon);
    ReadString(root, "org", location.org);
    ReadString(root, "query", location.query);
    ReadString(root, "region", location.region);
    ReadString(root, "regionName", location.regionName);
    ReadString(root, "status", location.status);
    ReadString(root, "timezone", location.timezone);
    ReadString(root, "zip", location.zip);
    return location;
}
