// Proving the shipped challenge levels: every tiling of all 51 counted, single-threaded.
// Target: under 1 s for the whole set.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Level/Level.h"
#include "tools/levelgen/Shapes.h"
#include "tools/levelgen/TilingCounter.h"

namespace {

std::vector<Level::Level> ShippedLevels() {
    std::vector<Level::Level> levels;
    const auto dir = std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "assets" / "Levels";
    // Ids run from 0 to 50 inclusive, which makes the 51 levels the benchmark checks for.
    for (int id = 0; id <= 50; ++id) {
        std::ifstream in(dir / ("level_" + std::to_string(id) + ".json"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A level that does not parse is dropped silently, so a short list is the caller's only
        // sign of it.
        if (auto level = Level::Level::FromJson(text.str())) levels.push_back(std::move(*level));
    }
    return levels;
}

void BM_ProveAllShippedLevels(benchmark::State& state) {
    // Loaded before the timed loop, so file reading and JSON parsing stay out of the figure.
    const std::vector<Level::Level> levels = ShippedLevels();
    if (levels.size() != 51) {
        state.SkipWithError("shipped levels missing or unreadable");
        return;
    }
    long tilings = 0, nodes = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counters reported below are totals for one pass over the set,
        // however many iterations run.
        tilings = nodes = 0;
        for (const auto& level : levels) {
            // Built inside the timed loop, so each level's counter setup is part of the measured
            // time.
            levelgen::TilingCounter counter(level.allWoodPosition, level.allWidget[0], levelgen::Shapes());
            const auto count = counter.Count();
            tilings += count.tilings;
            nodes += count.searchNodes;
        }
        benchmark::DoNotOptimize(tilings);
    }
    state.counters["tilings"] = double(tilings);
    state.counters["searchNodes"] = double(nodes);
}
BENCHMARK(BM_ProveAllShippedLevels)->Unit(benchmark::kMicrosecond);

}  // namespace
