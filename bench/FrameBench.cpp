#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "engine/backends/headless/HeadlessBackend.h"

// One frame of a scene of 1,000 idle nodes (an image each, nothing moving), headless as the bot
// and the tests run it, and with a renderer that takes the draw list.
namespace {

constexpr int IDLE_NODES = 1000;
constexpr float FRAME = 1.0f / 60.0f;

void BuildIdleScene(engine::Engine& e) {
    engine::Node* canvas = e.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // Rows of ten under panels, as a board or a dialog is laid out.
    engine::Node* panel = nullptr;
    for (int i = 0; i < IDLE_NODES; ++i) {
        if (i % 10 == 0) panel = canvas->AddChild("Panel");
        engine::Node* n = panel->AddChild("Cell");
        n->anchoredPosition = {float(i % 10) * 94.0f, float(i / 10) * 94.0f};
        n->sizeDelta = {90, 90};
        n->AddComponent<engine::Image>();
    }
}

void RunFrames(benchmark::State& state, engine::Engine& e) {
    BuildIdleScene(e);
    e.Frame(FRAME);  // start-up: Start hooks, first draw list
    e.Frame(FRAME);
    constexpr int COUNTED_FRAMES = 1000;  // untimed, so the framework's own allocations do not count
    const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < COUNTED_FRAMES; ++i) e.Frame(FRAME);
    state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / COUNTED_FRAMES;
    for (auto _ : state) e.Frame(FRAME);
}

void BM_Frame_IdleNodes_Headless(benchmark::State& state) {
    engine::Engine e(engine::Platform{}, engine::EngineConfig{});
    RunFrames(state, e);
}
BENCHMARK(BM_Frame_IdleNodes_Headless)->Unit(benchmark::kMicrosecond);

void BM_Frame_IdleNodes_WithDrawList(benchmark::State& state) {
    engine::headless::NullRenderer renderer;
    engine::Engine e(engine::Platform{&renderer, nullptr, nullptr, nullptr}, engine::EngineConfig{});
    RunFrames(state, e);
}
BENCHMARK(BM_Frame_IdleNodes_WithDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
