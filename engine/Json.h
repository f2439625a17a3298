#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

// Parsing JSON that came from outside (files, the network, the command line, automation lines).
namespace engine {

// Far deeper than anything the game writes or reads, far shallower than what copying or printing
// a value (both recursive) can survive on any thread's stack.
inline constexpr int MAX_JSON_DEPTH = 64;

// The parsed value, or a discarded one when the text is not JSON or nests deeper than maxDepth.
nlohmann::json ParseJson(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

}  // namespace engine
