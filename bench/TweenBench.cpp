#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/Tweens.h"

// Tween updates with 10,000 live float tweens, against the floor of a plain struct with a
// function-pointer easing stepped in a tight loop.
namespace {

constexpr int LIVE_TWEENS = 10000;
constexpr float FRAME = 1.0f / 60.0f;

// Allocations are counted over a fixed run of untimed frames, so the framework's own do not count.
constexpr int COUNTED_FRAMES = 1000;

template <class Step>
double AllocationsPerFrame(Step step) {
    const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < COUNTED_FRAMES; ++i) step();
    return double(bench::AllocationCount() - before) / COUNTED_FRAMES;
}

void Report(benchmark::State& state, double allocationsPerFrame) {
    state.counters["ns_per_tween"] = benchmark::Counter(double(state.iterations()) * LIVE_TWEENS,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = allocationsPerFrame;
}

// The reference: what a tween update costs at the least.
struct PlainTween {
    float* value;
    float start, end, duration, elapsed;
    float (*ease)(float);
};

float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }

void BM_TweenFloor_PlainStruct(benchmark::State& state) {
    std::vector<float> values(LIVE_TWEENS, 0.0f);
    std::vector<PlainTween> tweens;
    tweens.reserve(LIVE_TWEENS);
    for (int i = 0; i < LIVE_TWEENS; ++i) tweens.push_back({&values[size_t(i)], 0.0f, 1.0f, 1.0f, 0.0f, OutQuad});
    auto step = [&] {
        for (PlainTween& t : tweens) {
            t.elapsed += FRAME;
            if (t.elapsed >= t.duration) t.elapsed -= t.duration;  // loops forever, like the engine's
            *t.value = t.start + (t.end - t.start) * t.ease(t.elapsed / t.duration);
        }
        benchmark::ClobberMemory();
    };
    const double allocations = AllocationsPerFrame(step);
    for (auto _ : state) step();
    Report(state, allocations);
}
BENCHMARK(BM_TweenFloor_PlainStruct);

struct EngineWithTweens {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(engine::Platform{}, engine::EngineConfig{});
    std::vector<float> values = std::vector<float>(LIVE_TWEENS, 0.0f);
};

// Float tweens through a getter and a setter (std::function), as FloatTo makes them.
void BM_TweenUpdate_FunctionFloat(benchmark::State& state) {
    EngineWithTweens setup;
    for (float& v : setup.values) {
        engine::tween::FloatTo([&v] { return v; }, [&v](const float& x) { v = x; }, 1.0f, 1.0f)
            ->SetLoops(-1);
    }
    engine::TweenManager& tweens = setup.engine->tweens();
    tweens.Update(FRAME, FRAME);  // start-up: start values read, lists settled
    const double allocations = AllocationsPerFrame([&] { tweens.Update(FRAME, FRAME); });
    for (auto _ : state) tweens.Update(FRAME, FRAME);
    Report(state, allocations);
}
BENCHMARK(BM_TweenUpdate_FunctionFloat);

// Float tweens that write a plain float field directly (image and group fades use this path).
void BM_TweenUpdate_DirectFloat(benchmark::State& state) {
    EngineWithTweens setup;
    for (float& v : setup.values) engine::tween::FloatTo(&v, 1.0f, 1.0f)->SetLoops(-1);
    engine::TweenManager& tweens = setup.engine->tweens();
    tweens.Update(FRAME, FRAME);
    const double allocations = AllocationsPerFrame([&] { tweens.Update(FRAME, FRAME); });
    for (auto _ : state) tweens.Update(FRAME, FRAME);
    Report(state, allocations);
}
BENCHMARK(BM_TweenUpdate_DirectFloat);

}  // namespace

namespace {

// Position tweens of nodes, the game's most common kind (written in place, like fades).
void BM_TweenUpdate_MoveAnchored(benchmark::State& state) {
    EngineWithTweens setup;
    engine::Node* root = setup.engine->CreateNode("root");
    for (int i = 0; i < LIVE_TWEENS; ++i) {
        engine::tween::MoveAnchored(root->AddChild("n"), {100, 50}, 1.0f)->SetLoops(-1);
    }
    engine::TweenManager& tweens = setup.engine->tweens();
    tweens.Update(FRAME, FRAME);
    const double allocations = AllocationsPerFrame([&] { tweens.Update(FRAME, FRAME); });
    for (auto _ : state) tweens.Update(FRAME, FRAME);
    Report(state, allocations);
}
BENCHMARK(BM_TweenUpdate_MoveAnchored);

}  // namespace
