#pragma once

#include <string>

// The debug log: lines to standard error, behind an on/off switch.
namespace engine::log {

void SetEnabled(bool enabled);
bool IsEnabled();
void Info(const std::string& text);
void Warning(const std::string& text);
// Errors always reach standard error, whatever the switch.
void Error(const std::string& text);

}  // namespace engine::log
