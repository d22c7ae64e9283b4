// The pair stream's fast path, built for any x86-64 processor, for
// processors with AVX and FMA, and in the generic arithmetic; chosen once
// per stream. Builds for other machines have the generic one alone.
#include "sincos.h"

#ifdef RAUMSONDE_SINCOS_X86
#include <immintrin.h>
#endif

#include <bit>
#include <cmath>

// The kernel's helpers take and return vectors by value; they are always
// inlined, so no call between differently built functions passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raumsonde {

namespace {

#include "sincos_kernel_builds.inc"

}  // namespace

bool SinCosPairStream::ProcessorHasAvxAndFma() {
#ifdef RAUMSONDE_SINCOS_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

SinCosPairStream::SinCosPairStream(Arithmetic arithmetic) {
    at_ = generic::At;
    orbits_ = generic::Orbits;
#ifdef RAUMSONDE_SINCOS_X86
    if (arithmetic == Arithmetic::Generic) return;
    const bool fastest = arithmetic == Arithmetic::Fastest && ProcessorHasAvxAndFma();
    at_ = fastest ? avx_fma::At : portable::At;
    orbits_ = fastest ? avx_fma::Orbits : portable::Orbits;
#else
    (void)arithmetic;
#endif
}

const SinCosPairStream::Rotation& SinCosPairStream::RotationFor(Data& s, int which, double d) {
    ++ThisThreadSinCosCounts().StreamNewSteps;
    Rotation& r = s.Base[which];
    DoubleDouble sine, cosM1;
    sincos_detail::SmallAngle({d, 0}, sine, cosM1);
    const Halves sinHalves = Split(sine.hi), cosM1Halves = Split(cosM1.hi);
    r.Step = d;
    for (int lane = 0; lane < 2; ++lane) {
        r.SinHi[lane] = sine.hi;
        r.SinLo[lane] = sine.lo;
        r.CosM1Hi[lane] = cosM1.hi;
        r.CosM1Lo[lane] = cosM1.lo;
        r.SinHead[lane] = sinHalves.head;
        r.SinTail[lane] = sinHalves.tail;
        r.CosM1Head[lane] = cosM1Halves.head;
        r.CosM1Tail[lane] = cosM1Halves.tail;
    }
    return r;
}

bool sincos_detail::RoundsAlike(double hi, double lo, double bound) {
    using namespace generic;
    return AllRoundAlike(Broadcast(hi), Broadcast(lo), Broadcast(bound));
}

}  // namespace raumsonde
