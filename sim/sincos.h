// Sine and cosine of an extended argument, correctly rounded: the bits are
// those of the exact value rounded to nearest (ties to even) to the 64-bit
// significand, on every processor, whichever path computes them.
//
// Paths, and why a result is correctly rounded (the proof in full is in
// sincos.cpp, next to the code):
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
//   format lies within E of it; one x87 addition hi + lo then rounds it once,
//   correctly. Where the test cannot decide, the stream falls back to the
//   direct path and the direct path to MPFR.
// * MPFR for |x| ≥ 4096 and whatever the direct path cannot decide. For
//   |x| < 2^-33 the results are x and 1 exactly; for infinities and NaN, NaN.
//
// Assumptions, checked by CheckFloatingPointEnvironment() (and so at every
// START): SSE2 doubles rounding to nearest without flush-to-zero; the x87
// precision control at 64 bits and rounding to nearest; no contraction or
// reassociation in the build. Fused multiply-adds appear only where written:
// the stream's exact products, where the processor has FMA.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "double_double.h"
#include "extended.h"

namespace raumsonde {

void SinCos(Extended x, Extended& sine, Extended& cosine);

// The same, always through MPFR: the last resort, and the tests' reference.
void SinCosMpfr(Extended x, Extended& sine, Extended& cosine);

// How often the slower paths ran on this thread, for tests and measurements.
struct SinCosCounts {
    std::uint64_t StreamRefreshes = 0;   // first angle, jumps, every 4096 angles
    std::uint64_t StreamNewSteps = 0;    // sin and cos of a new step computed
    std::uint64_t StreamUndecided = 0;   // rounding test of a rotation failed
    std::uint64_t DirectUndecided = 0;   // ... of the direct path: MPFR decides
    std::uint64_t MpfrCalls = 0;         // all MPFR evaluations, by any path
};
SinCosCounts& ThisThreadSinCosCounts();

// Sines and cosines of two sequences of angles at once (Earth's and
// Jupiter's), where each angle is close to the one before it in its own
// sequence. Any angles may come; far jumps cost a direct evaluation. The
// results equal SinCos of each angle bit for bit, with either arithmetic.
class SinCosPairStream {
public:
    // Portable: SSE2 only, as on any x86-64 processor. Fastest: AVX and FMA
    // where the processor has them.
    enum class Arithmetic { Fastest, Portable };
    explicit SinCosPairStream(Arithmetic arithmetic = Arithmetic::Fastest);

    // sin x0, cos x0, sin x1, cos x1.
    void At(Extended x0, Extended x1, Extended out[4]) {
        if (!at_(data_, x0, x1, out)) Refresh(data_, x0, x1, out);
    }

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
    // MPFR), which also restarts the rotations from them.
    static void Refresh(Data& s, Extended x0, Extended x1, Extended out[4]);
    static void KeepAngle(Data& s, int which, Extended x) {
        const double hi = static_cast<double>(x);
        s.AngleHi[which] = hi;
        s.AngleLo[which] = static_cast<double>(x - Extended(hi));
    }
    // The rotation by d, made the base of one of the two sequences.
    static const Rotation& RotationFor(Data& s, int which, double d);

private:
    Data data_;
    bool (*at_)(Data&, Extended, Extended, Extended*);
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
// The double-double sine and cosine of the direct path, for 2^-33 ≤ |x| <
// 4096, each within 2^-98·|v| + 2^-128 of the true value. Exposed for the
// tests that measure the error against its bound.
void DirectDoubleDouble(Extended x, DoubleDouble& sine, DoubleDouble& cosine);
// sin t and cos t − 1 for |t| ≤ 2^-7 + 2^-60, relative error below 2^-101.
void SmallAngle(DoubleDouble t, DoubleDouble& sine, DoubleDouble& cosM1);
// Whether every real within `bound` (a power of two) of hi + lo rounds to
// the same extended value.
bool RoundsAlike(double hi, double lo, double bound);
}  // namespace sincos_detail

}  // namespace raumsonde
