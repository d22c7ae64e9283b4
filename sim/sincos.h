// Sine and cosine of an extended argument, correctly rounded: the bits are
// those of the exact value rounded to nearest (ties to even) to the 64-bit
// significand, on every processor, whichever path computes them.
//
// Paths, and why a result is correctly rounded (the proofs in full are in
// sincos.cpp and sincos_exact.cpp, next to the code):
//
// * Direct path, 2^-33 ≤ |x| < 4096: x − k·π/2 by an exact Cody–Waite
//   reduction, r = j/64 + t, a table of sin(j/64), cos(j/64) and Taylor
//   series of sin t and cos t − 1 in double-double. Each result hi + lo is
//   within 2^-98·|v| + 2^-128 of the true value v.
// * Stream path (SinCosPairStream), for sequences of close angles: the last
//   sine and cosine, held in double-double, are rotated by the exact angle
//   difference. Each rotation adds at most 2^-103 to the error; a refresh
//   from the direct path every 4096 angles keeps it below 2^-90.
// * Rounding test: a double-double hi + lo with a proven error bound E
//   rounds like the true value when no rounding boundary of the extended
//   format lies within E of it; hi + lo rounded once is then correctly
//   rounded. Where the test cannot decide, the stream falls back to the
//   direct path and the direct path to the exact evaluation.
// * Exact evaluation (SinCosExact) for |x| ≥ 4096 and whatever the direct
//   path cannot decide: fixed point in 64-bit integers, as many bits as it
//   takes. For |x| < 2^-33 the results are x and 1 exactly; for infinities
//   and NaN, NaN.
//
// Two arithmetics give the same bits. On x86-64 hi + lo is rounded by one
// x87 addition and the stream has vector builds (SSE2; AVX and FMA). The
// generic arithmetic needs neither: plain IEEE doubles, with the argument
// split and the result rounded in integers (extended_bits.h). It is all that
// builds for other machines (WebAssembly) have, and all a native build has
// with RAUMSONDE_SINCOS_GENERIC defined or with Extended in software
// (RAUMSONDE_SOFT_EXTENDED); native builds also carry it for the tests.
//
// Assumptions, checked by CheckFloatingPointEnvironment() (and so at every
// START): doubles rounding to nearest without flush-to-zero; on x86-64 the
// x87 precision control at 64 bits and rounding to nearest; no contraction
// or reassociation in the build. Fused multiply-adds appear only where
// written: the stream's exact products, where the processor has FMA.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "double_double.h"
#include "extended.h"
#include "extended_bits.h"

// The x86 builds round through the x87: only where Extended is the x87's.
#if defined(__x86_64__) && !defined(RAUMSONDE_SINCOS_GENERIC) && !defined(RAUMSONDE_SOFT_EXTENDED)
#define RAUMSONDE_SINCOS_X86 1
#endif

namespace raumsonde {

void SinCos(Extended x, Extended& sine, Extended& cosine);

// Below 2^-33 the sine of x rounds to x and the cosine to 1.
inline constexpr int kSinCosTinyExponent = -33;

// The same for any argument, always by the exact evaluation: the last
// resort of the other paths.
void SinCosExact(ExtendedBits x, ExtendedBits& sine, ExtendedBits& cosine);

// How often the slower paths ran on this thread, for tests and measurements.
struct SinCosCounts {
    std::uint64_t StreamRefreshes = 0;   // first angle, jumps, every 4096 angles
    std::uint64_t StreamNewSteps = 0;    // sin and cos of a new step computed
    std::uint64_t StreamUndecided = 0;   // rounding test of a rotation failed
    std::uint64_t DirectUndecided = 0;   // ... of the direct path: the exact evaluation decides
    std::uint64_t ExactCalls = 0;        // all exact evaluations, by any path
    std::uint64_t ExactRaises = 0;       // ... that had to raise their precision, once each time
};
SinCosCounts& ThisThreadSinCosCounts();

// Sines and cosines of two sequences of angles at once (Earth's and
// Jupiter's), where each angle is close to the one before it in its own
// sequence. Any angles may come; far jumps cost a direct evaluation. The
// results equal SinCos of each angle bit for bit, in every arithmetic.
class SinCosPairStream {
public:
    // Portable: SSE2 only, as on any x86-64 processor. Fastest: AVX and FMA
    // where the processor has them. Generic: no x86 instructions, the
    // rounding in integers; the only one where x86 is not the target.
    enum class Arithmetic { Fastest, Portable, Generic };
    explicit SinCosPairStream(Arithmetic arithmetic = Arithmetic::Fastest);

    // sin x0, cos x0, sin x1, cos x1.
    void At(Extended x0, Extended x1, Extended out[4]) { at_(data_, x0, x1, out); }

    // Two bodies on circles: at time t one stands at angle Rate·t + Phase
    // (rounded to extended after the product and after the sum), at
    // Radius·(cos, sin) of it (each product rounded to extended, then to
    // double). Radius is a double, widened exactly.
    struct Orbit {
        Extended Rate;
        double Phase;
        double Radius;
    };
    // Positions of both at `count` times start, start + stride, ... (each
    // sum rounded to extended): times[i] (NaN where a time is no double) and
    // xy[i] = x0, y0, x1, y1.
    void Orbits(const Orbit (&orbit)[2], Extended start, Extended stride, int count, double* times,
                double (*xy)[4]) {
        orbits_(data_, orbit, start, stride, count, times, xy);
    }

    static bool ProcessorHasAvxAndFma();

    static constexpr std::uint32_t kRefreshInterval = 4096;
    // The error bound of the state between two refreshes (sincos.cpp).
    static constexpr double kBound = 0x1p-90;

    // A rotation by d: sin d and cos d − 1 in double-double, and the halves
    // of their high parts, each twice (for the sine and the cosine lane).
    // Step NaN marks an empty one.
    struct Rotation {
        double Step = __builtin_nan("");
        alignas(16) double SinHi[2], SinLo[2], CosM1Hi[2], CosM1Lo[2];
        alignas(16) double SinHead[2], SinTail[2], CosM1Head[2], CosM1Tail[2];
    };
    struct Data {
        // The last angles, exactly: AngleHi the nearest double, AngleLo the
        // rest (at most 11 bits, exact as a double).
        double AngleHi[2] = {0, 0}, AngleLo[2] = {0, 0};
        // Lanes: sin x0, cos x0, sin x1, cos x1, each Hi + Lo.
        struct alignas(32) {
            double Hi[4], Lo[4];
        } State{};
        std::uint32_t Rotations = kRefreshInterval;  // forces a refresh first
        // Per sequence, the rotation by the step D it began with: a run's
        // angles advance by steps d that differ from D by a few units in the
        // last place, and the rotation by d − D is cheap.
        Rotation Base[2];
    };

    // The slow path: sine and cosine of both angles by the direct path (or
    // the exact evaluation), which also restarts the rotations from them;
    // `generic` picks the arithmetic of the generic kernel.
    static void Refresh(Data& s, Extended x0, Extended x1, Extended out[4], bool generic);
    static void KeepAngle(Data& s, int which, DoubleDouble angle) {
        s.AngleHi[which] = angle.hi;
        s.AngleLo[which] = angle.lo;
    }
    // The rotation by d, made the base of one of the two sequences.
    static const Rotation& RotationFor(Data& s, int which, double d);

private:
    Data data_;
    void (*at_)(Data&, Extended, Extended, Extended*);
    void (*orbits_)(Data&, const Orbit (&)[2], Extended, Extended, int, double*, double (*)[4]);
};

// Empty when the floating-point units are set as the model needs them and
// the library's double-double arithmetic is exact as written; otherwise what
// is wrong, in German, for the user.
std::string CheckFloatingPointEnvironment();

// Whether this library, as built, rounds every double operation once in the
// written order: a contracted or reassociated build fails it.
bool FloatingPointSelfCheck();

namespace sincos_detail {
// SinCos in the generic arithmetic; the same bits.
void SinCosGeneric(Extended x, Extended& sine, Extended& cosine);
// The double-double sine and cosine of the direct path, for x = hi + lo
// exactly (hi the nearest double), 2^-33 ≤ |x| < 4096, each within
// 2^-98·|v| + 2^-128 of the true value. Exposed for the tests that measure
// the error against its bound.
void DirectDoubleDouble(DoubleDouble x, DoubleDouble& sine, DoubleDouble& cosine);
// sin t and cos t − 1 for |t| ≤ 2^-7 + 2^-60, relative error below 2^-101.
void SmallAngle(DoubleDouble t, DoubleDouble& sine, DoubleDouble& cosM1);
// Whether every real within `bound` (a power of two) of hi + lo rounds to
// the same extended value.
bool RoundsAlike(double hi, double lo, double bound);
// The exact evaluation at one precision, before its rounding test: sin x
// and cos x as magnitudes in fixed point (FractionLimbs + 1 limbs of 64
// bits, least significant first, the last one the integer part) and signs,
// each within Bound units of 2^(−64·FractionLimbs) of the true value.
// 2^-33 ≤ |x|, finite; FractionLimbs one of 2, 4, 8, 16, 32, 64.
struct ExactEvaluation {
    int FractionLimbs;
    std::uint64_t Bound;
    bool SinNegative, CosNegative;
    std::vector<std::uint64_t> Sin, Cos;
};
ExactEvaluation EvaluateExactly(ExtendedBits x, int fractionLimbs);
}  // namespace sincos_detail

}  // namespace raumsonde
