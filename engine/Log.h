#pragma once

#include <exception>
#include <string>

// The debug log: lines to standard error, behind an on/off switch.
namespace engine::log {

void SetEnabled(bool enabled);
bool IsEnabled();
void Info(const std::string& text);
void Warning(const std::string& text);
// Errors always reach standard error, whatever the switch.
void Error(const std::string& text);

// Runs fn; an exception it throws is written as an error and goes no further, so one faulty hook
// or callback cannot take the frame loop, and the player's game, down with it. False when fn threw.
template <class F>
bool Guarded(const char* where, F&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Error(std::string("exception in ") + where + ": " + e.what());
    } catch (...) {
        Error(std::string("exception in ") + where);
    }
    return false;
}

}  // namespace engine::log
