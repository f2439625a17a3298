#pragma once

#include "app/LaunchOptions.h"

// The ways the executable runs; each returns the process exit status.
namespace app {

// No window: the automation protocol on standard input and output.
int RunHeadlessAutomation(const LaunchOptions& options);
// The game in a window (SDL), optionally driven by the automation protocol.
int RunWindowed(const LaunchOptions& options);
// The bot plays classic games by itself and prints statistics.
int RunBot(const LaunchOptions& options);

}  // namespace app
