// The last resort of the correctly rounded sine and cosine: any finite
// extended argument, in integer arithmetic alone (64-bit limbs), so that it
// needs neither the x87 nor a library and gives the same bits wherever it
// is built. It decides what the double-double paths cannot: arguments of
// 4096 and more, and results too close to a rounding boundary for their
// error bounds.
//
// Fixed point with F fraction limbs, W = 64·F bits; a "unit" is 2^-W.
// x = m·2^(E−63), m the 64-bit significand, 2^-33 ≤ x.
//  1. Reduction (Payne and Hanek): y = x·(2/π) mod 4. The bits of 2/π before
//     bit E − 64 only add multiples of 4; the F + 2 limbs from there on,
//     times m, give y mod 4 short by less than 2^(66 − 64(F + 2)) =
//     2^-62 units. k = the nearest integer to y (its last two bits pick the
//     quadrant), f = y − k with |f| ≤ 1/2, truncated to W bits: within
//     1 + 2^-62 units of the true |f|. A k one off from the true nearest
//     integer (y within a unit of a half) only leaves |f| a unit above 1/2.
//  2. r = |f|·π/2, with π/2 truncated to W bits and the product truncated:
//     within 1.58 + 0.5 + 1 < 4 units of |f_true|·π/2 (r < 0.786).
//  3. sin r and 1 − cos r by their Taylor series: t_1 = r, t_k = t_(k−1)·r/k,
//     each product and quotient truncated. A computed term is below the
//     true one by ε_k ≤ (ε_(k−1)·r + 1)/k + 1 < 2 units. The series stops at
//     the first term that truncates to 0: the true terms from there on sum
//     to less than twice that term, below 4 units. So with N terms summed
//     each result is within 2N + 4 + 4 units of the true sine or cosine
//     (both change by at most |dr|). The test below takes twice that.
//  4. Ziv's test: both ends of the interval around each result rounded to
//     extended; rounding is monotone, so when the ends agree the true value
//     rounds the same. Otherwise F doubles and all is computed again.
// The loop ends: the sine and cosine of a nonzero extended value are
// irrational, never on a rounding boundary, so some precision decides each.
// By the usual estimate for the 2^79 or so arguments, the hardest need about
// 64 + 80 bits beyond what the reduction cancels (the tests' closest
// reductions cancel 73 bits), which 256 bits cover. The loop still goes on
// to 4096 bits, and there rounds what it has.
#include <bit>
#include <cstdint>

#include "extended_bits.h"
#include "sincos.h"
#include "sincos_tables.h"

namespace raumsonde {

namespace {

using Limb = std::uint64_t;
using U128 = Uint128;
using sincos_tables::ExactMaxLimbs;
using sincos_tables::PiHalfFractionBits;
using sincos_tables::TwoOverPiBits;
using sincos_tables::TwoOverPiLimbs;

constexpr int kLargestExponent = 16383;  // every finite extended value is below 2^16384
static_assert((kLargestExponent - 64 + 64 * (ExactMaxLimbs + 1) - 1) / 64 + 1 < TwoOverPiLimbs,
              "the bits of 2/pi reach the largest reduction");

// Fixed point with F fraction limbs: v[0 .. F−1], least significant first,
// then the integer part v[F]; nonnegative. The helpers take the number of
// limbs they work on, a constant where they are inlined.

void Copy(const Limb* from, Limb* to, int n) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
}

bool IsZero(const Limb* v, int n) {
    Limb any = 0;
    for (int i = 0; i < n; ++i) any |= v[i];
    return any == 0;
}

void AddTo(Limb* v, const Limb* w, int n) {
    Limb carry = 0;
    for (int i = 0; i < n; ++i) {
        const U128 sum = static_cast<U128>(v[i]) + w[i] + carry;
        v[i] = static_cast<Limb>(sum);
        carry = static_cast<Limb>(sum >> 64);
    }
}

// v −= w; true where w was larger (v then wrapped around).
bool SubtractFrom(Limb* v, const Limb* w, int n) {
    Limb borrow = 0;
    for (int i = 0; i < n; ++i) {
        const Limb a = v[i], b = w[i];
        v[i] = a - b - borrow;
        borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
    }
    return borrow != 0;
}

// a·b for fractions of f limbs, truncated to f limbs; out may be a or b.
template <int F>
void MultiplyFractions(const Limb* a, const Limb* b, Limb* out) {
    constexpr int f = F;
    Limb product[2 * F];
    for (int i = 0; i < 2 * f; ++i) product[i] = 0;
    for (int i = 0; i < f; ++i) {
        Limb carry = 0;
        for (int j = 0; j < f; ++j) {
            const U128 p = static_cast<U128>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<Limb>(p);
            carry = static_cast<Limb>(p >> 64);
        }
        product[i + f] = carry;
    }
    Copy(product + f, out, f);
}

// v / d truncated, for 2 ≤ d < 2^32, half a limb at a time: each partial
// dividend n = rest·2^32 + 32 bits is below d·2^32 ≤ 2^64. The quotient
// estimate ⌊n·⌊(2^64 − 1)/d⌋ / 2^64⌋ is at most 2 short (it falls short of
// n/d by less than n/2^64 + n/(d·2^64) + 1); the remainder corrects it.
// One division a call instead of two a limb.
void DivideBy(Limb* v, int f, std::uint32_t d) {
    const Limb inverse = ~Limb{0} / d;
    Limb rest = 0;
    const auto step = [&](Limb n) {
        Limb q = static_cast<Limb>((static_cast<U128>(n) * inverse) >> 64);
        rest = n - q * d;
        while (rest >= d) {
            ++q;
            rest -= d;
        }
        return q;
    };
    for (int i = f - 1; i >= 0; --i) {
        const Limb high = step((rest << 32) | (v[i] >> 32));
        v[i] = (high << 32) | step((rest << 32) | (v[i] & 0xffffffffu));
    }
}

// The 64 bits of 2/π from bit i on; bit 1 is the first after the binary
// point, and the bits before it are 0.
Limb TwoOverPiWord(int i) {
    const int j = i - 1;
    if (j <= -64) return 0;
    if (j < 0) return TwoOverPiBits[0] >> -j;
    const int limb = j / 64, shift = j % 64;
    const Limb high = TwoOverPiBits[limb];
    return shift == 0 ? high : (high << shift) | (TwoOverPiBits[limb + 1] >> (64 - shift));
}

// Bit `index` of v (n limbs); 0 below bit 0.
Limb Bit(const Limb* v, int index) { return index < 0 ? 0 : (v[index / 64] >> (index % 64)) & 1; }

// Whether any bit of v below bit `index` is set.
bool AnyBelow(const Limb* v, int index) {
    if (index <= 0) return false;
    const int limb = index / 64, shift = index % 64;
    if (shift != 0 && (v[limb] & ((Limb{1} << shift) - 1)) != 0) return true;
    return !IsZero(v, limb);
}

// v (F + 1 limbs) rounded to nearest (ties to even) to 64 bits; +0 for 0.
ExtendedBits RoundFixed(const Limb* v, int f) {
    int top = f;
    while (top >= 0 && v[top] == 0) --top;
    if (top < 0) return {0, 0};
    const int lead = 64 * top + 63 - std::countl_zero(v[top]);  // v in [2^(lead − W), 2^(lead − W + 1))
    const int low = lead - 63;                                   // the significand's last bit
    Limb significand;
    if (low >= 0) {
        const int limb = low / 64, shift = low % 64;
        significand = v[limb] >> shift;
        if (shift != 0) significand |= v[limb + 1] << (64 - shift);
    } else {
        significand = v[0] << -low;
    }
    int exponent = lead - 64 * f;
    if (Bit(v, low - 1) != 0 && (AnyBelow(v, low - 1) || (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = Limb{1} << 63;
            ++exponent;
        }
    }
    return {static_cast<std::uint16_t>(exponent + kExtendedBias), significand};
}

// The value that every real within `bound` units of v rounds to, if there
// is one.
template <int F>
bool Decide(const Limb* v, Limb bound, ExtendedBits& rounded) {
    constexpr int f = F;
    Limb lower[F + 1], upper[F + 1], error[F + 1];
    error[0] = bound;
    for (int i = 1; i <= f; ++i) error[i] = 0;
    Copy(v, lower, f + 1);
    Copy(v, upper, f + 1);
    if (SubtractFrom(lower, error, f + 1)) return false;  // the interval reaches below 0
    AddTo(upper, error, f + 1);
    const ExtendedBits a = RoundFixed(lower, f), b = RoundFixed(upper, f);
    if (!(a == b) || a.Significand == 0) return false;
    rounded = a;
    return true;
}

template <int F>
struct Evaluation {
    Limb Sin[F + 1], Cos[F + 1];  // magnitudes
    bool SinNegative, CosNegative;
    Limb Bound;  // units, for each
};

template <int F>
void Evaluate(ExtendedBits x, Evaluation<F>& e) {
    constexpr int f = F;
    const int exponent = BiasedExponent(x) - kExtendedBias;
    const Limb m = x.Significand;

    // 1. y mod 4 = m · (F + 2 limbs of 2/π) mod 2^(64(F + 2)), scaled by
    // 2^(2 − 64(F + 2)): the top two bits are the integer part.
    Limb window[F + 2];
    const int first = exponent - 64;
    for (int t = 0; t < f + 2; ++t) window[f + 1 - t] = TwoOverPiWord(first + 64 * t);
    Limb y[F + 2];
    Limb carry = 0;
    for (int t = 0; t < f + 2; ++t) {
        const U128 p = static_cast<U128>(m) * window[t] + carry;
        y[t] = static_cast<Limb>(p);
        carry = static_cast<Limb>(p >> 64);
    }
    int quadrant = static_cast<int>(y[f + 1] >> 62);
    Limb reduced[F + 1];
    for (int t = 0; t < f; ++t) reduced[t] = (y[t + 2] << 2) | (y[t + 1] >> 62);
    const bool reducedNegative = (reduced[f - 1] >> 63) != 0;
    if (reducedNegative) {  // y − k with k the next integer up: negate, 1 − fraction
        quadrant = (quadrant + 1) & 3;
        Limb one[F + 1];
        for (int t = 0; t < f; ++t) one[t] = 0;
        one[f] = 1;
        SubtractFrom(one, reduced, f + 1);
        Copy(one, reduced, f);
    }

    // 2. r = |f| + |f|·(π/2 − 1).
    Limb piHalfFraction[F];
    for (int t = 0; t < f; ++t) piHalfFraction[t] = PiHalfFractionBits[f - 1 - t];
    Limb r[F + 1];
    MultiplyFractions<F>(reduced, piHalfFraction, r);
    AddTo(r, reduced, f);

    // 3. The series; partial sums of alternating, falling terms stay
    // between 0 and the first term.
    Limb term[F + 1], sine[F + 1], cosM1[F + 1];
    Copy(r, term, f);
    Copy(r, sine, f);
    for (int t = 0; t < f; ++t) cosM1[t] = 0;
    sine[f] = cosM1[f] = 0;
    Limb terms = 1;
    for (std::uint32_t k = 2;; ++k) {
        MultiplyFractions<F>(term, r, term);
        DivideBy(term, f, k);
        if (IsZero(term, f)) break;
        ++terms;
        switch (k & 3) {
            case 2: AddTo(cosM1, term, f); break;
            case 3: SubtractFrom(sine, term, f); break;
            case 0: SubtractFrom(cosM1, term, f); break;
            default: AddTo(sine, term, f); break;
        }
    }
    Limb cosine[F + 1];
    for (int t = 0; t < f; ++t) cosine[t] = 0;
    cosine[f] = 1;
    SubtractFrom(cosine, cosM1, f + 1);
    e.Bound = 2 * (2 * terms + 8);

    // sin x and cos x from sin r, cos r by the quadrant; r's sign is the
    // sine's.
    const bool swap = (quadrant & 1) != 0;
    Copy(swap ? cosine : sine, e.Sin, f + 1);
    Copy(swap ? sine : cosine, e.Cos, f + 1);
    switch (quadrant) {
        case 0: e.SinNegative = reducedNegative; e.CosNegative = false; break;
        case 1: e.SinNegative = false; e.CosNegative = !reducedNegative; break;
        case 2: e.SinNegative = !reducedNegative; e.CosNegative = true; break;
        default: e.SinNegative = true; e.CosNegative = reducedNegative; break;
    }
    if (IsNegative(x)) e.SinNegative = !e.SinNegative;
}

ExtendedBits WithSign(ExtendedBits v, bool negative) { return negative ? Negated(v) : v; }

// One round of the loop at F limbs: true with the results when decided, or
// when `last`, with what it has.
template <int F>
bool Attempt(ExtendedBits x, bool last, ExtendedBits& sine, ExtendedBits& cosine) {
    Evaluation<F> e;
    Evaluate<F>(x, e);
    ExtendedBits s, c;
    const bool decided = Decide<F>(e.Sin, e.Bound, s) && Decide<F>(e.Cos, e.Bound, c);
    if (!decided) {
        if (!last) return false;
        s = RoundFixed(e.Sin, F);
        c = RoundFixed(e.Cos, F);
    }
    sine = WithSign(s, e.SinNegative);
    cosine = WithSign(c, e.CosNegative);
    return true;
}

constexpr bool (*kAttempts[])(ExtendedBits, bool, ExtendedBits&, ExtendedBits&) = {
    Attempt<2>, Attempt<4>, Attempt<8>, Attempt<16>, Attempt<32>, Attempt<ExactMaxLimbs>};
static_assert(ExactMaxLimbs == 64, "the attempts double up to the largest precision");

}  // namespace

void SinCosExact(ExtendedBits x, ExtendedBits& sine, ExtendedBits& cosine) {
    const int biased = BiasedExponent(x);
    if (biased == kExtendedExponentMask) {  // infinite or NaN
        sine = cosine = {kExtendedExponentMask, 0xc000000000000000ull};
        return;
    }
    if (biased < kExtendedBias + kSinCosTinyExponent) {
        sine = x;
        cosine = {kExtendedBias, Limb{1} << 63};
        return;
    }
    SinCosCounts& counts = ThisThreadSinCosCounts();
    ++counts.ExactCalls;
    constexpr int attempts = sizeof kAttempts / sizeof kAttempts[0];
    for (int i = 0; !kAttempts[i](x, i == attempts - 1, sine, cosine); ++i) ++counts.ExactRaises;
}

namespace sincos_detail {

template <int F>
ExactEvaluation EvaluateAt(ExtendedBits x) {
    Evaluation<F> e;
    Evaluate<F>(x, e);
    return {F, e.Bound, e.SinNegative, e.CosNegative, std::vector<std::uint64_t>(e.Sin, e.Sin + F + 1),
            std::vector<std::uint64_t>(e.Cos, e.Cos + F + 1)};
}

ExactEvaluation EvaluateExactly(ExtendedBits x, int fractionLimbs) {
    switch (fractionLimbs) {
        case 2: return EvaluateAt<2>(x);
        case 4: return EvaluateAt<4>(x);
        case 8: return EvaluateAt<8>(x);
        case 16: return EvaluateAt<16>(x);
        case 32: return EvaluateAt<32>(x);
        default: return EvaluateAt<ExactMaxLimbs>(x);
    }
}

}  // namespace sincos_detail

}  // namespace raumsonde
