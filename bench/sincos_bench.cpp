// Cost of the correctly rounded sine and cosine, path by path and in each
// arithmetic: nanoseconds per angle (a sine and a cosine).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "constants.h"
#include "planets.h"
#include "run.h"
#include "sincos.h"

namespace {

using raumsonde::Extended;
using raumsonde::SinCosPairStream;

// Earth's and Jupiter's angles at consecutive 32-s steps of a run.
const std::vector<Extended>& OrbitAngles() {
    // The angle table is built once, on the first call, and then shared by every benchmark that
    // asks for it. Each step adds two angles, Earth's then Jupiter's, so the table holds 200,000
    // values: Earth's at even indices and Jupiter's at odd ones.
    static const std::vector<Extended> angles = [] {
        const raumsonde::LaunchConfiguration launch = raumsonde::LaunchConfigurationFor(true);
        std::vector<Extended> a;
        Extended time = 38633;
        for (int i = 0; i < 100000; ++i, time = raumsonde::LongStep + time) {
            a.push_back(raumsonde::planets_detail::EarthAngle(time, launch.EarthPhase));
            a.push_back(raumsonde::planets_detail::JupiterAngle(time, launch.JupiterPhase));
        }
        return a;
    }();
    return angles;
}

// Full-significand arguments with |x| in [2^minExponent, 2^maxExponent).
std::vector<Extended> RandomArguments(int minExponent, int maxExponent) {
    // A fixed seed gives every run and every arithmetic the same 4096 arguments.
    std::mt19937_64 rng(17);
    std::vector<Extended> a;
    for (int i = 0; i < 4096; ++i) {
        // The exponent e is uniform in [minExponent, maxExponent). For (-5, 11), rng() % 16 gives
        // 0 to 15, so e runs from -5 to 10.
        const int e = minExponent + static_cast<int>(rng() % static_cast<unsigned>(maxExponent - minExponent));
        // The biased exponent 16383 + e leaves the sign bit clear, and setting bit 63 (the
        // explicit integer bit) makes the value normal. Every argument is therefore positive and
        // finite, and its full significand is random. Even at e = 16383 the field is 32766, below
        // the all-ones pattern.
        a.push_back(Extended::FromBits(static_cast<std::uint16_t>(16383 + e), rng() | (1ull << 63)));
    }
    return a;
}

void BM_Stream(benchmark::State& state) {
    const std::vector<Extended>& angles = OrbitAngles();
    // The arithmetic is passed in as the benchmark's integer argument and cast back to the enum.
    // The stream object lives across iterations, so consecutive steps reuse its state.
    SinCosPairStream stream(static_cast<SinCosPairStream::Arithmetic>(state.range(0)));
    std::size_t i = 0;
    Extended out[4];
    for (auto _ : state) {
        // One call handles one step's pair: Earth's angle at i and Jupiter's at i + 1.
        stream.At(angles[i], angles[i + 1], out);
        benchmark::DoNotOptimize(out);
        i = i + 2 == angles.size() ? 0 : i + 2;  // the jump back costs a refresh every 100,000 steps
    }
    // Each iteration covers two angles, so the reported rate is per angle, matching the file's
    // unit.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_Stream)
    ->ArgName("arithmetic")
    ->Arg(static_cast<int>(SinCosPairStream::Arithmetic::Fastest))
    ->Arg(static_cast<int>(SinCosPairStream::Arithmetic::Portable))
    ->Arg(static_cast<int>(SinCosPairStream::Arithmetic::Generic));

void Direct(benchmark::State& state, void (*sinCos)(Extended, Extended&, Extended&)) {
    // The arguments are built before the loop, so drawing them is not timed.
    const std::vector<Extended> arguments = RandomArguments(-5, 11);
    std::size_t i = 0;
    for (auto _ : state) {
        Extended s, c;
        sinCos(arguments[i], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) % arguments.size();
    }
    state.SetItemsProcessed(state.iterations());
}
// Both entries receive the same arguments, which makes their times comparable.
BENCHMARK_CAPTURE(Direct, native, raumsonde::SinCos);
BENCHMARK_CAPTURE(Direct, generic, raumsonde::sincos_detail::SinCosGeneric);

// Extended multiples of π/2, rounded: their sine or cosine is tiny, and
// the exact evaluation needs its second precision.
std::vector<Extended> NextToMultiplesOfHalfPi() {
    std::vector<Extended> a;
    // Each product is rounded to Extended, so it lands just beside an exact multiple rather than
    // on it.
    for (int k = 1; k <= 2600; ++k) a.push_back(Extended::Literal(0xc.90fdaa22168c235p-3L) * k);
    return a;
}

void Exact(benchmark::State& state, const std::vector<Extended>& values) {
    std::vector<raumsonde::ExtendedBits> arguments;
    // Converting to bits happens outside the timed loop.
    for (const Extended x : values) arguments.push_back(raumsonde::BitsOf(x));
    // The counter is read before and after the loop on this benchmark's thread. The difference is
    // the number of raises made during the timed calls.
    const std::uint64_t raisesBefore = raumsonde::ThisThreadSinCosCounts().ExactRaises;
    std::size_t i = 0;
    for (auto _ : state) {
        raumsonde::ExtendedBits s, c;
        raumsonde::SinCosExact(arguments[i], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) % arguments.size();
    }
    state.SetItemsProcessed(state.iterations());
    const auto raises = static_cast<double>(raumsonde::ThisThreadSinCosCounts().ExactRaises - raisesBefore);
    state.counters["raises_per_call"] = raises / static_cast<double>(state.iterations());
}
// The three sets are: exponents -5 to 11, exponents up to 16383, and the near-multiples above.
BENCHMARK_CAPTURE(Exact, below_4096, RandomArguments(-5, 12));
BENCHMARK_CAPTURE(Exact, up_to_2_16384, RandomArguments(12, 16384));
BENCHMARK_CAPTURE(Exact, next_to_multiples_of_half_pi, NextToMultiplesOfHalfPi());

}  // namespace

BENCHMARK_MAIN();
