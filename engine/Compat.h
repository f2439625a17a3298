#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the standard libraries of the two builds do not share, done once here: the browser
// build's libc++ has no floating-point std::from_chars / std::to_chars.
namespace engine::compat {

// A whole decimal float, nothing before or after it (no leading '+', no spaces).
std::optional<float> ParseFloat(std::string_view text);
// The shortest text that reads back as the same float.
std::string FloatText(float value);

}  // namespace engine::compat
