// A whole automation session: the input's lines fed to the real driver on a fresh headless game.
// Lines that parse have their durations bounded (seconds, frames, drag steps), so that an input
// spends its time on what the game does rather than on waiting; the rest goes in as it is.
#include <algorithm>

#include "SessionSupport.h"

namespace {

constexpr size_t MAX_LINES = 40;

void Bound(nlohmann::json& request, const char* key, double most) {
    auto it = request.find(key);
    if (it != request.end() && it->is_number() && it->get<double>() > most) *it = most;
}

std::string BoundedScript(const std::string& input) {
    std::istringstream lines(input);
    std::string script;
    size_t count = 0;
    for (std::string line; count < MAX_LINES && std::getline(lines, line); ++count) {
        auto request = nlohmann::json::parse(line, nullptr, false);
        if (request.is_object()) {
            Bound(request, "seconds", 3.0);
            Bound(request, "n", 180);
            Bound(request, "steps", 30);
            line = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        script += line + '\n';
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::LaunchOptions options;
    options.headless = true;
    options.automation = true;
    options.seed = 1;
    options.date = "2026-03-14";
    fuzz::RunAutomation(options, BoundedScript(fuzz::Text(data, size)));
    return 0;
}
