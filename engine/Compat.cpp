#include "engine/Compat.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Debian ships stb's implementations only compiled (libstb.a), which the browser build cannot
// link: it compiles them here, once (the PNG writer in StbImageWrite.cpp). The page decodes images
// with the browser's decoder, not stb's.
#if defined(TIMBERFIT_STB_IMPLEMENTATION)
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>
#include <stb/stb_truetype.h>
#endif

namespace engine::compat {

#if defined(_LIBCPP_VERSION)

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    // from_chars takes neither a sign '+' nor leading spaces, strtof does: refuse them first.
    const char first = text.front();
    if (first == '+' || first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\f' ||
        first == '\v')
        return std::nullopt;
    const std::string copy(text);  // strtof needs the terminating zero
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // Out of range: from_chars reports an error and leaves the value; so does this.
    if (errno == ERANGE && (std::isinf(value) || value == 0.0f)) return std::nullopt;
    // A hexadecimal float is not what from_chars reads in its general format.
    if (copy.find_first_of("xX") != std::string::npos) return std::nullopt;
    return value;
}

std::string FloatText(float value) {
    char buffer[48];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

#else

std::optional<float> ParseFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string FloatText(float value) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return ec == std::errc() ? std::string(buffer, ptr) : "0";
}

#endif

}  // namespace engine::compat
