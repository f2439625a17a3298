#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "Core/Events/AppEvent.h"
#include "Core/Events/EventDispatcher.h"

// The event bus's dispatch: allocation-free in the plain case; one iterator for a nested dispatch
// and one list copy when a listener is added mid-dispatch. Reported as allocations per dispatch.
namespace {

using Core::Events::AppEvent;
using Core::Events::AppEventType;
using Core::Events::EventDispatcher;
using Core::Events::EventListener;

constexpr AppEventType TYPE = AppEventType::MATCH_WRONG;

struct Sink {
    uint64_t hits = 0;
    void Hit(AppEvent&) { ++hits; }
};

void Report(benchmark::State& state, uint64_t allocationsBefore) {
    state.counters["allocs_per_dispatch"] =
        double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
}

// Listeners on distinct objects, with spread priorities.
std::vector<Sink> Subscribe(EventDispatcher& bus, int count) {
    std::vector<Sink> sinks(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        bus.AddEventListener(TYPE, EventListener(&sinks[size_t(i)], &Sink::Hit), i % 7);
    return sinks;
}

void BM_Dispatch_Plain(benchmark::State& state) {
    EventDispatcher bus;
    auto sinks = Subscribe(bus, int(state.range(0)));
    AppEvent evt(TYPE);
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) bus.DispatchEvent(evt);
    Report(state, before);
    benchmark::DoNotOptimize(sinks.data());
}
BENCHMARK(BM_Dispatch_Plain)->Arg(1)->Arg(8)->Arg(64);

// The top listener stops every dispatch: the early exit.
void BM_Dispatch_Stopped(benchmark::State& state) {
    EventDispatcher bus;
    auto sinks = Subscribe(bus, 8);
    Sink stopper;
    bus.AddEventListener(TYPE, EventListener::Bind(&stopper, 1, [](AppEvent& e) { e.StopPropagation(); }),
                         100);
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        AppEvent evt(TYPE);
        bus.DispatchEvent(evt);
    }
    Report(state, before);
}
BENCHMARK(BM_Dispatch_Stopped);

// The first listener dispatches the same type again: one iterator is made for the nested walk.
void BM_Dispatch_Nested(benchmark::State& state) {
    EventDispatcher bus;
    auto sinks = Subscribe(bus, 8);
    int depth = 0;
    Sink owner;
    bus.AddEventListener(TYPE,
                         EventListener::Bind(&owner, 1,
                                             [&](AppEvent&) {
                                                 if (depth++ == 0) {
                                                     AppEvent inner(TYPE);
                                                     bus.DispatchEvent(inner);
                                                 }
                                                 --depth;
                                             }),
                         100);
    AppEvent evt(TYPE);
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) bus.DispatchEvent(evt);
    Report(state, before);
}
BENCHMARK(BM_Dispatch_Nested);

// A listener that subscribes another one (and removes it again afterwards): the running walk goes
// on over a snapshot.
void BM_Dispatch_AddDuring(benchmark::State& state) {
    EventDispatcher bus;
    auto sinks = Subscribe(bus, 8);
    Sink added;
    Sink owner;
    bus.AddEventListener(TYPE,
                         EventListener::Bind(&owner, 1,
                                             [&](AppEvent&) {
                                                 bus.AddEventListener(TYPE, {&added, &Sink::Hit}, -1);
                                             }),
                         100);
    AppEvent evt(TYPE);
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        bus.DispatchEvent(evt);
        bus.RemoveEventListener(TYPE, {&added, &Sink::Hit});
    }
    Report(state, before);
}
BENCHMARK(BM_Dispatch_AddDuring);

}  // namespace
