#include <iostream>

#include "app/Launch.h"

namespace app {

// Replaced by the greedy bot.
int RunBot(const LaunchOptions&) {
    std::cerr << "timberfit: the bot is not part of this build yet\n";
    return 2;
}

}  // namespace app
