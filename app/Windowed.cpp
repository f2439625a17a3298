#include <iostream>

#include "app/Launch.h"

namespace app {

// Replaced by the SDL desktop runner.
int RunWindowed(const LaunchOptions&) {
    std::cerr << "timberfit: the windowed game is not part of this build yet; use --headless\n";
    return 2;
}

}  // namespace app
