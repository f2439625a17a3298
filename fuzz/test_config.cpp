// The test configuration (--test-config) as the command line hands it to the game: the classic
// game is opened, played a little, paused and left, which asks the configuration for its board.
#include "SessionSupport.h"

namespace {
constexpr const char* SCRIPT =
    "{\"cmd\":\"load_scene\",\"name\":\"MainGame\"}\n"
    "{\"cmd\":\"step\",\"seconds\":1.2}\n"
    "{\"cmd\":\"drag_piece\",\"mode\":\"classic\",\"index\":0,\"to\":[0,0]}\n"
    "{\"cmd\":\"app\",\"event\":\"pause\"}\n"
    "{\"cmd\":\"state\"}\n"
    "{\"cmd\":\"load_scene\",\"name\":\"Main\"}\n"
    "{\"cmd\":\"step\",\"seconds\":1.2}\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::LaunchOptions options;
    options.headless = true;
    options.automation = true;
    options.seed = 1;
    options.testConfig = fuzz::Text(data, size);
    fuzz::RunAutomation(options, SCRIPT);
    return 0;
}
