// Cost of one integration step and of a whole headless run.
#include <benchmark/benchmark.h>

#include <vector>

#include "binary80.h"
#include "extended_operands.h"
#include "recorded_run.h"
#include "run.h"

namespace {

// One step with every field of the state stored, as the run does it where
// its host can look.
void BM_Step(benchmark::State& state) {
    raumsonde::SimState s;
    const raumsonde::LaunchConfiguration launch = raumsonde::LaunchConfigurationFor(true);
    // A state well on its way: start as a run does, then take long steps.
    s.ProbeX = 3e11;
    s.ProbeY = 1e11;
    s.ProbeVX = 1000;
    s.ProbeVY = 20000;
    s.SunDistance = 3.16e11;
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

// One extended operation on the step's operands (2^-89 … 2^135), on the x87
// and in software binary80: the cost of the WebAssembly build's arithmetic.
template <typename T, int kOp>
void BM_Operation(benchmark::State& state) {
    raumsonde::testing::OperandRandom r(1);
    std::vector<T> a(1024), b(1024);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto [x, y] = raumsonde::testing::DrawPair(r, raumsonde::testing::OperandClass::Step);
        a[i] = T::FromBits(x.SignExponent & 0x7fff, x.Significand);  // positive: square roots too
        b[i] = T::FromBits(y.SignExponent, y.Significand);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        T v;
        if constexpr (kOp == 0) v = a[i] + b[i];
        if constexpr (kOp == 1) v = a[i] * b[i];
        if constexpr (kOp == 2) v = a[i] / b[i];
        if constexpr (kOp == 3) v = Sqrt(a[i]);
        if constexpr (kOp == 4) benchmark::DoNotOptimize(static_cast<double>(a[i]));
        benchmark::DoNotOptimize(v);
        i = (i + 1) & 1023;
    }
}
using raumsonde::Binary80;
using raumsonde::Extended;
BENCHMARK(BM_Operation<Extended, 0>)->Name("add/x87");
BENCHMARK(BM_Operation<Binary80, 0>)->Name("add/binary80");
BENCHMARK(BM_Operation<Extended, 1>)->Name("mul/x87");
BENCHMARK(BM_Operation<Binary80, 1>)->Name("mul/binary80");
BENCHMARK(BM_Operation<Extended, 2>)->Name("div/x87");
BENCHMARK(BM_Operation<Binary80, 2>)->Name("div/binary80");
BENCHMARK(BM_Operation<Extended, 3>)->Name("sqrt/x87");
BENCHMARK(BM_Operation<Binary80, 3>)->Name("sqrt/binary80");
BENCHMARK(BM_Operation<Extended, 4>)->Name("to-double/x87");
BENCHMARK(BM_Operation<Binary80, 4>)->Name("to-double/binary80");

}  // namespace

BENCHMARK_MAIN();
