// Cost of one integration step and of a whole headless run.
#include <benchmark/benchmark.h>

#include "recorded_run.h"
#include "run.h"

namespace {

// One step with every field of the state stored, as the run does it where
// its host can look.
void BM_Step(benchmark::State& state) {
    raumsonde::SimState s;
    const raumsonde::LaunchConfiguration launch = raumsonde::LaunchConfigurationFor(true);
    // A state well on its way: start as a run does, then take long steps.
    s.ProbeX = 3e11L;
    s.ProbeY = 1e11L;
    s.ProbeVX = 1000;
    s.ProbeVY = 20000;
    s.SunDistance = 3.16e11L;
    s.EarthPhase = launch.EarthPhase;
    s.JupiterMass = launch.JupiterMass;
    for (auto _ : state) {
        raumsonde::Step(s, launch.JupiterPhase);
        s.Time = s.TimeStep + s.Time;
        benchmark::DoNotOptimize(s.ProbeX);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step);

// Steps as a run takes them: many passes between two host calls.
void BM_RunSteps(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    for (auto _ : state) {
        raumsonde::RunOptions options;
        options.MaxSteps = steps;
        std::size_t lines = 0;
        raumsonde::RecordRun(options, [&](const std::string&) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
// The run computes planet positions ahead on a second thread: rates are per
// wall-clock second, and the CPU column counts every thread of the process.
BENCHMARK(BM_RunSteps)->Arg(2000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_FullRunPreset1(benchmark::State& state) {
    for (auto _ : state) {
        raumsonde::RunOptions options;
        std::size_t lines = 0;
        raumsonde::RecordRun(options, [&](const std::string&) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_FullRunPreset1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
