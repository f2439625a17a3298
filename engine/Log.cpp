/*
 * Prints each message as one stderr line through "%s", so percent signs in it appear as they are;
 * one process-wide flag, initially on, gates Info and Warning.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine::log {

namespace {
bool enabled = true;
}

void SetEnabled(bool value) { enabled = value; }
bool IsEnabled() { return enabled; }

void Info(const std::string& text) {
    if (enabled) std::fprintf(stderr, "%s\n", text.c_str());
}

void Warning(const std::string& text) {
    if (enabled) std::fprintf(stderr, "warning: %s\n", text.c_str());
}

void Error(const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); }

}  // namespace engine::log
