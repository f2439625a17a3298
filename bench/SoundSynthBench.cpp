#include <benchmark/benchmark.h>

#include "art/SoundSynth.h"

// Start-up cost of the synthesised sounds: the music is the long one (the goal: well under 100 ms).
namespace {

void BM_SynthesiseCampaign(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(game::art::SoundSynth::Campaign());
}
BENCHMARK(BM_SynthesiseCampaign)->Unit(benchmark::kMillisecond);

void BM_SynthesiseEffects(benchmark::State& state) {
    using game::art::SoundSynth;
    for (auto _ : state) {
        for (auto make : {&SoundSynth::BlockDrop, &SoundSynth::Click, &SoundSynth::Victory,
                          &SoundSynth::GameOver, &SoundSynth::Reward}) {
            benchmark::DoNotOptimize(make());
        }
    }
}
BENCHMARK(BM_SynthesiseEffects)->Unit(benchmark::kMillisecond);

}  // namespace
