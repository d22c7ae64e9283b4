// Correctly rounded sine and cosine. Notation: u = 2^-53 (the unit roundoff
// of double), ulp₆₄(v) the spacing of extended values at v.
//
// Direct path (2^-33 ≤ |x| < 4096), with its error bounds:
//  1. x = xh + xl exactly (xh the nearest double, xl = x − xh needs at most
//     11 bits). k = nearest(xh·2/π) ≤ 2608 < 2^12; a k that is off by one
//     from the true nearest integer only makes |r| slightly larger than π/4.
//  2. r = x − k·π/2 with π/2 = P1 + P2 + P3 + P4 + O(2^-190): P1 and P2 have
//     41 bits, so k·P1 and k·P2 are exact; k·P3 is split exactly by TwoProd.
//     s0 = xh − k·P1 is exact (both are multiples of 2^-53, since |x| > 1/2
//     when k ≠ 0, and |s0| < 1). The three TwoSums are exact; only the tail
//     e1 + e2 + e3 − q3 − k·P4 is rounded. Its terms are at most
//     u·|s_i| ≤ u·(|r| + 2^-28) each, so the reduced r = rh + rl is within
//     2^-102·|r| + 2^-130 of x − kπ/2.
//  3. j = nearest(64·rh) ≤ 50, t = rh − j/64 is exact (Sterbenz), and
//     t + rl is renormalised exactly by TwoSum: |t| ≤ 2^-7 + 2^-60.
//  4. sin t = t + t·u·(−1/3! + … − u^4/11!), cos t − 1 = u·(−1/2! + … + u^5/12!),
//     u = t², evaluated by Horner in double-double. The truncation errors
//     are below t^13/13! ≤ 2^-123 and t^14/14! ≤ 2^-134; no step cancels (the
//     terms fall by 2^-14 or more), so each result has a relative error below
//     2^-101 (about 25 double-double operations of at most 4·2^-106 each).
//  5. With S = sin(j/64), C = cos(j/64) from the table (relative error
//     2^-106): sin r = S + (S·(cos t − 1) + C·sin t), cos r = C + (C·(cos t − 1)
//     − S·sin t). For j ≥ 1, |sin r| ≥ 2^-7.1 and neither sum cancels. With
//     the reduction error of step 2 carried through (|d sin r| ≤ |dr|), the
//     relative error of each result is below 2^-100; for j = 0 the results
//     are sin t and 1 + (cos t − 1), and the floor 2^-130 of step 2 remains.
//  6. Quadrant and sign of x only swap and negate. So every direct result
//     hi + lo is within E = 2^-98·|v| + 2^-128 of the true value v (a factor 4
//     of margin); the tests measure it against MPFR.
//
// Stream path: (sin x, cos x) is a vector of length 1 that an exact rotation
// by d = x' − x carries to (sin x', cos x'). The difference is exact when x
// and x' have the same sign and lie within a factor 2 of each other
// (Sterbenz), and must be a double with |d| < 2^-7. A sequence keeps the
// rotation by one step D (sin D and cos D − 1 from step 4: relative error
// 2^-101, absolute at most 2^-108) and rotates by d = D + δ, |δ| ≤ 2^-50
// (exact, Sterbenz again), to second order in δ: the terms left out are
// below δ³/6 + |D|·δ²/2 ≤ 2^-107. A rotation preserves the length of the
// error vector; the computed one adds at most 2^-103 to each component: the
// products of high parts with sin D, cos D − 1 and δ are exact (a fused
// multiply-add or Dekker's product); of the rest, three roundings of at
// most 2^-105 in the low parts, the smaller terms (below 2^-56 in all)
// together at most 2^-105.5, the products of low parts dropped at most
// 2^-113, and the error of the rotation by D itself. From a direct refresh
// (error at most 2^-97.4 in length), 4096 rotations stay below 2^-97.4 +
// 4096·√2·2^-103 < 2^-90, the bound the stream tests against. The code is
// in sincos_pair_kernel.inc.
//
// Rounding test (RoundsAlike): the extended values near v = hi + lo are
// hi + n·g with g = ulp₆₄(hi) (g/2 when |hi| is a power of two, whose
// neighbour below is closer: the grid is then taken finer on both sides,
// which only makes the test stricter). The boundaries of rounding lie
// halfway between, at hi + (n + ½)·g. With q = lo/g (exact: g is a power of
// two) and f = |q − nearest(q)| (exact), v lies g·(½ − f) from the nearest
// boundary. If that exceeds E, the true value and v round alike, and hi + lo
// rounded once gives the correctly rounded result: by one x87 addition of
// hi and lo under 64-bit precision control and rounding to nearest, or by
// RoundToExtended in integers.
#include "sincos.h"

#include <cmath>

#include "extended.h"
#include "sincos_tables.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace raumsonde {

namespace {

using namespace sincos_tables;

// The rounding test of the direct path, on two lanes of doubles.
bool BothRoundAlike(DoubleDouble s, DoubleDouble c, double sBound, double cBound) {
    return sincos_detail::RoundsAlike(s.hi, s.lo, sBound) && sincos_detail::RoundsAlike(c.hi, c.lo, cBound);
}

constexpr int kReachExponent = 12;  // |x| < 2^12 = 4096: the direct path's reduction is exact

thread_local SinCosCounts counts;

// The nearest integer to |v| < 2^51, ties to even, without SSE4.1's roundsd.
inline double Nearest(double v) {
    constexpr double shifter = 0x1.8p52;
    return (v + shifter) - shifter;
}

// The direct path's error bound for a result whose high part is hi, as a
// power of two: at least 2^-98·|v| + 2^-128 (|v| < 2^(e+1)·(1 + 2^-52)).
inline double DirectBound(double hi) {
    const double binade = __builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, hi) & 0x7ff0000000000000ull);
    const double relative = binade * 0x1p-95;
    return relative > 0x1p-126 ? relative : 0x1p-126;
}

// The two ways into and out of double-double: Split gives x = hi + lo
// exactly (hi the nearest double) where x lies in the direct path's range
// (2^-33 ≤ |x| < 4096) and false elsewhere; Round rounds hi + lo once to
// extended.
struct IntegerWay {
    static bool Split(Extended x, DoubleDouble& v) {
        const ExtendedBits bits = BitsOf(x);
        const int biased = BiasedExponent(bits);
        return biased >= kExtendedBias + kSinCosTinyExponent && biased < kExtendedBias + kReachExponent &&
               SplitExtended(bits, v);
    }
    static Extended Round(DoubleDouble v) { return FromBits(RoundToExtended(v.hi, v.lo)); }
};
#ifdef RAUMSONDE_SINCOS_X86
struct X87Way {
    static constexpr Extended kDirectReach = Extended::Literal(0x1p12L);
    static constexpr Extended kTiny = Extended::Literal(0x1p-33L);
    static_assert(kReachExponent == 12 && kSinCosTinyExponent == -33);
    static bool Split(Extended x, DoubleDouble& v) {
        const Extended ax = Abs(x);
        if (!(ax >= kTiny && ax < kDirectReach)) return false;
        v.hi = static_cast<double>(x);
        v.lo = static_cast<double>(x - Extended(v.hi));
        return true;
    }
    static Extended Round(DoubleDouble v) { return Extended::SumOf(v.hi, v.lo); }
};
using NativeWay = X87Way;
#else
using NativeWay = IntegerWay;
#endif

template <class Way>
bool RoundDirect(DoubleDouble s, DoubleDouble c, Extended& sine, Extended& cosine) {
    if (!BothRoundAlike(s, c, DirectBound(s.hi), DirectBound(c.hi))) return false;
    sine = Way::Round(s);
    cosine = Way::Round(c);
    return true;
}

void Exact(Extended x, Extended& sine, Extended& cosine) {
    ExtendedBits s, c;
    SinCosExact(BitsOf(x), s, c);
    sine = FromBits(s);
    cosine = FromBits(c);
}

template <class Way>
void SinCosWith(Extended x, Extended& sine, Extended& cosine) {
    DoubleDouble v;
    if (Way::Split(x, v)) {
        DoubleDouble s, c;
        sincos_detail::DirectDoubleDouble(v, s, c);
        if (RoundDirect<Way>(s, c, sine, cosine)) return;
        ++counts.DirectUndecided;
    }
    Exact(x, sine, cosine);  // also tiny, huge and not finite arguments
}

template <class Way>
void RefreshWith(SinCosPairStream::Data& s, Extended x0, Extended x1, Extended out[4]) {
    s.Rotations = 0;
    const Extended angles[2] = {x0, x1};
    for (int i = 0; i < 2; ++i) {
        const Extended x = angles[i];
        DoubleDouble v;
        if (!Way::Split(x, v)) {
            s.Rotations = SinCosPairStream::kRefreshInterval;  // nothing to rotate from: refresh next time again
            Exact(x, out[2 * i], out[2 * i + 1]);
            continue;
        }
        ++counts.StreamRefreshes;
        SinCosPairStream::KeepAngle(s, i, v);
        DoubleDouble sine, cosine;
        sincos_detail::DirectDoubleDouble(v, sine, cosine);
        s.State.Hi[2 * i] = sine.hi;
        s.State.Lo[2 * i] = sine.lo;
        s.State.Hi[2 * i + 1] = cosine.hi;
        s.State.Lo[2 * i + 1] = cosine.lo;
        if (RoundDirect<Way>(sine, cosine, out[2 * i], out[2 * i + 1])) continue;
        ++counts.DirectUndecided;
        Exact(x, out[2 * i], out[2 * i + 1]);
    }
}

}  // namespace

SinCosCounts& ThisThreadSinCosCounts() { return counts; }

namespace sincos_detail {

void SmallAngle(DoubleDouble t, DoubleDouble& sine, DoubleDouble& cosM1) {
    const DoubleDouble u = Mul(t, t);
    DoubleDouble p = SinCoefficients[4];
    for (int i = 3; i >= 0; --i) p = Add(SinCoefficients[i], Mul(u, p));
    sine = Add(t, Mul(t, Mul(u, p)));
    DoubleDouble q = CosCoefficients[5];
    for (int i = 4; i >= 0; --i) q = Add(CosCoefficients[i], Mul(u, q));
    cosM1 = Mul(u, q);
}

void DirectDoubleDouble(DoubleDouble x, DoubleDouble& sine, DoubleDouble& cosine) {
    const bool negative = x.hi < 0;
    const double xh = negative ? -x.hi : x.hi;
    const double xl = negative ? -x.lo : x.lo;
    const double k = Nearest(xh * TwoOverPi);

    DoubleDouble r{xh, xl};
    if (k != 0) {
        const double s0 = xh - k * PiHalf1;
        const DoubleDouble a = TwoSum(s0, xl);
        const DoubleDouble b = TwoSum(a.hi, -(k * PiHalf2));
        const DoubleDouble p3 = TwoProd(k, PiHalf3);
        const DoubleDouble c = TwoSum(b.hi, -p3.hi);
        const double tail = (((a.lo + b.lo) + c.lo) - p3.lo) - k * PiHalf4;
        r = TwoSum(c.hi, tail);
    }
    const bool reducedNegative = r.hi < 0;
    if (reducedNegative) r = Negate(r);
    const int j = static_cast<int>(Nearest(r.hi * 64));
    const DoubleDouble t = TwoSum(r.hi - j * 0x1p-6, r.lo);

    DoubleDouble sinT, cosTM1;
    SmallAngle(t, sinT, cosTM1);
    DoubleDouble sinR, cosR;
    if (j == 0) {
        sinR = sinT;
        cosR = Add({1.0, 0.0}, cosTM1);
    } else {
        const DoubleDouble s = SinTable[j], c = CosTable[j];
        sinR = Add(s, Add(Mul(s, cosTM1), Mul(c, sinT)));
        cosR = Add(c, Add(Mul(c, cosTM1), Negate(Mul(s, sinT))));
    }
    if (reducedNegative) sinR = Negate(sinR);

    switch (static_cast<int>(k) & 3) {
        case 0: sine = sinR; cosine = cosR; break;
        case 1: sine = cosR; cosine = Negate(sinR); break;
        case 2: sine = Negate(sinR); cosine = Negate(cosR); break;
        default: sine = Negate(cosR); cosine = sinR; break;
    }
    if (negative) sine = Negate(sine);
}

void SinCosGeneric(Extended x, Extended& sine, Extended& cosine) { SinCosWith<IntegerWay>(x, sine, cosine); }

}  // namespace sincos_detail

void SinCos(Extended x, Extended& sine, Extended& cosine) { SinCosWith<NativeWay>(x, sine, cosine); }

void SinCosPairStream::Refresh(Data& s, Extended x0, Extended x1, Extended out[4], bool generic) {
    if (generic) RefreshWith<IntegerWay>(s, x0, x1, out);
    else RefreshWith<NativeWay>(s, x0, x1, out);
}

bool FloatingPointSelfCheck() {
    // Volatile: the values must reach the arithmetic as it was compiled, not
    // be folded by the compiler.
    volatile double one = 1.0, tiny = 0x1p-60, a = 1.0 + 0x1p-30, square = 1.0 + 0x1p-29;
    // Reassociated, the rounding error of 1 + 2^-60 would come out as 0.
    const DoubleDouble sum = TwoSum(one, tiny);
    if (!(sum.hi == 1.0 && sum.lo == 0x1p-60)) return false;
    // a² = 1 + 2^-29 + 2^-60: rounded on its own the product loses 2^-60,
    // and a·a − (1 + 2^-29) is 0; fused into one operation it is 2^-60.
    const double x = a, y = a, s = square;
    if (x * y - s != 0.0) return false;
    const DoubleDouble product = TwoProd(x, y);
    if (!(product.hi == 1.0 + 0x1p-29 && product.lo == 0x1p-60)) return false;
    // The same for extended: (2^64 + 1) − 2^64 is 0 when the sum is rounded.
    volatile double big = 0x1p64, small = 1.0;
    const Extended b = big, c = small;
    return (b + c) - b == 0;
}

std::string CheckFloatingPointEnvironment() {
    std::string problems;
#if defined(__x86_64__)
    const std::uint16_t control = X87ControlWord();
    if ((control & 0x0300) != 0x0300) problems += " Die x87-Einheit rechnet nicht mit 64-Bit-Mantisse.";
    if ((control & 0x0c00) != 0) problems += " Die x87-Einheit rundet nicht zum Nächsten.";
    const unsigned sse = _mm_getcsr();
    if ((sse & 0x6000) != 0) problems += " Die SSE-Einheit rundet nicht zum Nächsten.";
    if ((sse & 0x8040) != 0) problems += " Die SSE-Einheit setzt sehr kleine Zahlen auf null.";
#endif
    if (!FloatingPointSelfCheck()) problems += " Das Programm wurde mit umgeordneter Gleitkommaarithmetik übersetzt.";
    if (problems.empty()) return problems;
    return "Die Gleitkommarechnung ist nicht wie benötigt eingestellt:" + problems;
}

}  // namespace raumsonde
