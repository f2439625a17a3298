/*
 * Reads single settings out of the platform's test configuration, a JSON object in text form.
 * GetConfig parses the text again on each call and gives JSON null for a missing key or unusable
 * text, so callers need to handle only that one case.
 */
#include "platform/TestHelper.h"

#include <charconv>
#include <cmath>

#include "Core/Reg.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/IPlatformAPI.h"

using nlohmann::json;

namespace {

// The node's text the way a loosely typed JSON reader gives it: strings as they are, numbers as
// written, anything else empty.
std::string TextOf(const json& node) {
    if (node.is_string()) return node.get<std::string>();
    if (node.is_number()) return node.dump();
    return "";
}

// Accepts 2, 2.0 and "2" alike; 2.5, "2x" and " 2" give nullopt, since a string must be a number
// from its first character to its last.
std::optional<long long> IntegerOf(const json& node) {
    if (node.is_number_integer()) return node.get<long long>();
    if (node.is_number_float()) {
        const double value = node.get<double>();
        // Up to 1e15 a double holds whole numbers exactly and the cast to long long cannot
        // overflow.
        if (std::trunc(value) != value || std::fabs(value) > 1e15) return std::nullopt;
        return static_cast<long long>(value);
    }
    if (!node.is_string()) return std::nullopt;
    const std::string& text = node.get_ref<const std::string&>();
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

json TestHelper::GetConfig(const std::string& key) {
    const std::string text = Core::Reg::PlatformAPI().GetTestConfig();
    if (text.empty()) return nullptr;
    const json root = engine::ParseJson(text);
    if (!root.is_object()) {
        engine::log::Warning("test configuration ignored: not a JSON object nested at most " +
                             std::to_string(engine::MAX_JSON_DEPTH) + " deep");
        return nullptr;
    }
    const auto member = root.find(key);
    return member == root.end() ? json(nullptr) : *member;
}

bool TestHelper::IsEightGameModel() {
    const json node = GetConfig("game_model");
    // A nullopt from IntegerOf compares unequal to 2, so an absent or malformed value means false.
    return !TextOf(node).empty() && IntegerOf(node) == 2;
}

std::string TestHelper::GetTestGroup() {
    return Core::Reg::PlatformAPI().GetTestGroup();
}
