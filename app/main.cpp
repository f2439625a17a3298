#include <CLI/CLI.hpp>

#include <malloc.h>

#include <iostream>

#include "BuildInfo.h"
#include "app/Launch.h"
#include "engine/Engine.h"
#include "engine/Json.h"

int main(int argc, char** argv) {
    // Start-up paints on many threads, each in a large temporary raster. With glibc's defaults
    // every thread gets an arena of its own and the mmap threshold grows past those rasters, so
    // memory freed after painting stays resident for the whole run.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    app::LaunchOptions options;
    CLI::App cli{"Timberfit: a wooden block-placing puzzle game."};
    cli.set_version_flag("--version", std::string("timberfit ") + engine::build::VERSION + " (" +
                                          engine::build::APP_ID + ")");
    cli.add_flag("--headless", options.headless, "run without a window");
    cli.add_flag("--automation", options.automation, "speak the JSON-lines automation protocol on stdin/stdout");
    cli.add_flag("--offscreen", options.offscreen, "render off screen with the software renderer");
    cli.add_option("--bot", options.bot, "let a bot play classic games (greedy)")->check(CLI::IsMember({"greedy"}));
    cli.add_option("--games", options.games, "games the bot plays")->check(CLI::Range(1, 10000000));
    cli.add_option("--data-dir", options.dataDir, "folder for everything persistent");
    // Read by hand: the library's own conversion takes "-1" as the largest seed and lets a
    // number past 64 bits through.
    cli.add_option_function<std::string>(
           "--seed",
           [&options](const std::string& s) { options.seed = *app::ParseSeed(s); },
           "seed for every random draw (0 to 18446744073709551615)")
        ->check([](const std::string& s) {
            return app::ParseSeed(s) ? std::string() : std::string("expected a whole number from 0 to 18446744073709551615");
        });
    cli.add_option("--test-config", options.testConfig, "the remote test configuration, as JSON text")
        ->check([](const std::string& s) {
            return s.empty() || engine::ParseJson(s).is_object()
                       ? std::string()
                       : "expected a JSON object nested at most " + std::to_string(engine::MAX_JSON_DEPTH) + " deep";
        });
    cli.add_option("--date", options.date, "the device's local date, YYYY-MM-DD")->check([](const std::string& s) {
        return engine::Date::Parse(s) ? std::string() : std::string("expected YYYY-MM-DD");
    });
    cli.add_flag("--log", options.debugLog, "keep the debug log on");
    cli.add_flag("--fps", options.showFps, "show the frame-rate overlay");
    CLI11_PARSE(cli, argc, argv);

    if (!options.bot.empty()) return app::RunBot(options);
    if (options.headless) return app::RunHeadlessAutomation(options);
    return app::RunWindowed(options);
}
