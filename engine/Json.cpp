#include "engine/Json.h"

namespace engine {

nlohmann::json ParseJson(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // The library's parser keeps its own stack, so only the value it builds is at risk; the
    // callback stops that value growing past the cap.
    auto callback = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
            if (depth >= maxDepth) tooDeep = true;
        }
        return !tooDeep;
    };
    nlohmann::json value = nlohmann::json::parse(text, callback, false);
    if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
    return value;
}

}  // namespace engine
