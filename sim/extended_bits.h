// The raw bits of an x87 extended value, and the exact integer operations
// the sine and cosine need on them where no x87 rounds for us: splitting an
// argument into two doubles, and rounding a double-double once to the
// extended format. Plain integer and IEEE double arithmetic, the same on
// every machine (x86-64 and WebAssembly alike). __builtin_bit_cast rather
// than std::bit_cast: the C++ library of Debian's emscripten lacks it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "double_double.h"
#include "extended.h"

namespace raumsonde {

// Sign bit and 15-bit biased exponent; the 64-bit significand with its
// explicit integer bit. A normal value is Significand · 2^(exponent − 16383 − 63).
struct ExtendedBits {
    std::uint16_t SignExponent;
    std::uint64_t Significand;
    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint16_t kExtendedExponentMask = 0x7fff;

inline int BiasedExponent(ExtendedBits x) { return x.SignExponent & kExtendedExponentMask; }
inline bool IsNegative(ExtendedBits x) { return (x.SignExponent & 0x8000) != 0; }
inline ExtendedBits Negated(ExtendedBits x) {
    return {static_cast<std::uint16_t>(x.SignExponent ^ 0x8000), x.Significand};
}

// The bits of an Extended value and back, exactly, whichever arithmetic
// computes it.
inline ExtendedBits BitsOf(Extended x) { return {x.SignExponent(), x.Significand()}; }
inline Extended FromBits(ExtendedBits b) { return Extended::FromBits(b.SignExponent, b.Significand); }

// 2^e as a double, for −1022 ≤ e ≤ 1023.
inline double PowerOfTwo(int e) { return __builtin_bit_cast(double, static_cast<std::uint64_t>(e + 1023) << 52); }

// x = hi + lo exactly, hi the nearest double (ties to even) and lo the rest
// (at most 11 significant bits). False where x is zero, not finite, or so
// large or small that hi or lo would leave the normal doubles.
inline bool SplitExtended(ExtendedBits x, DoubleDouble& v) {
    const int exponent = BiasedExponent(x) - kExtendedBias;  // x in [2^exponent, 2^(exponent+1))
    if (!(exponent >= -950 && exponent <= 1000) || (x.Significand >> 63) == 0) return false;
    std::uint64_t head = x.Significand >> 11;
    std::int64_t rest = static_cast<std::int64_t>(x.Significand & 0x7ff);
    if (rest > 0x400 || (rest == 0x400 && (head & 1) != 0)) {
        ++head;  // at most 2^53: exact as a double
        rest -= 0x800;
    }
    v.hi = static_cast<double>(head) * PowerOfTwo(exponent - 52);
    v.lo = static_cast<double>(rest) * PowerOfTwo(exponent - 63);
    if (IsNegative(x)) v = Negate(v);
    return true;
}

// 128-bit integers: a GNU extension that GCC and Clang have on every target
// (WebAssembly included).
__extension__ typedef unsigned __int128 Uint128;

namespace extended_bits_detail {

// A finite double as m · 2^exponent with 2^52 ≤ m < 2^53, or m = 0.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t m;
};

inline Unpacked Unpack(double v) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, v);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    if (biased != 0) return {negative, biased - 1075, fraction | (1ull << 52)};
    if (fraction == 0) return {negative, 0, 0};
    const int shift = std::countl_zero(fraction) - 11;  // subnormal: normalise
    return {negative, -1074 - shift, fraction << shift};
}

inline int LeadingZeros(Uint128 v) {
    const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

}  // namespace extended_bits_detail

// Any two finite doubles: the larger operand is placed at bits 74 to 126 of
// a 128-bit integer, the smaller shifted to match; bits shifted out of it
// only say whether a nonzero rest lies below bit 0 (never at or above the
// rounding position: that needs an exponent gap beyond 74, which leaves the
// sum at least 2^125).
inline ExtendedBits RoundAnySumToExtended(double hi, double lo) {
    using namespace extended_bits_detail;
    using U128 = Uint128;
    Unpacked a = Unpack(hi), b = Unpack(lo);
    if (a.m == 0 || b.m == 0) {
        if (a.m == 0 && b.m == 0) return {static_cast<std::uint16_t>(a.negative && b.negative ? 0x8000 : 0), 0};
        if (a.m == 0) a = b;
        const int biased = a.exponent + 52 + kExtendedBias;
        return {static_cast<std::uint16_t>((a.negative ? 0x8000 : 0) | biased), a.m << 11};
    }
    if (b.exponent > a.exponent || (b.exponent == a.exponent && b.m > a.m)) std::swap(a, b);
    const int gap = a.exponent - b.exponent;
    const U128 wideA = static_cast<U128>(a.m) << 74;
    const U128 fullB = static_cast<U128>(b.m) << 74;
    U128 wideB = 0;
    bool below = false;  // a nonzero rest of b below bit 0
    if (gap < 128) {
        wideB = fullB >> gap;
        below = (wideB << gap) != fullB;
    } else {
        below = true;
    }
    U128 sum;
    if (a.negative == b.negative) {
        sum = wideA + wideB;  // below 2^128: wideA < 2^127, wideB ≤ wideA
    } else {
        // a − (wideB + rest) = (a − wideB − 1) + (1 − rest), 0 < 1 − rest < 1.
        sum = wideA - wideB - (below ? 1 : 0);
        if (sum == 0 && !below) return {0, 0};  // exact cancellation: +0
    }
    const int top = 127 - LeadingZeros(sum);  // sum in [2^top, 2^(top+1))
    int exponent = top + a.exponent - 74;
    std::uint64_t significand;
    const int shift = top - 63;
    if (shift <= 0) {
        significand = static_cast<std::uint64_t>(sum) << -shift;  // few bits left after cancelling: exact
    } else {
        significand = static_cast<std::uint64_t>(sum >> shift);
        const U128 rest = sum & ((static_cast<U128>(1) << shift) - 1);
        const U128 half = static_cast<U128>(1) << (shift - 1);
        if (rest > half || (rest == half && (below || (significand & 1) != 0))) {
            if (++significand == 0) {
                significand = 1ull << 63;
                ++exponent;
            }
        }
    }
    return {static_cast<std::uint16_t>((a.negative ? 0x8000 : 0) | (exponent + kExtendedBias)), significand};
}

// hi + lo for any finite doubles, rounded once to nearest (ties to even) to
// the 64-bit significand: the bits an x87 addition of the two, widened,
// gives under 64-bit precision control. The sum is never a denormal of the
// extended format, nor beyond its range.
//
// The usual case is a normalised pair (|lo| ≤ ulp(hi)/2) of moderate size:
// hi lies on the extended grid of its binade, whose spacing is g = ulp(hi)
// / 2^11, and the result is hi + n·g with n = lo/g (|lo/g| ≤ 2^10) rounded
// to the nearest integer, ties to even (hi's extended significand is even,
// so the parities agree). lo/g is exact, or so small that it underflows and
// rounds to 0 anyway. Only where hi is a power of two and lo takes the sum
// below it is the grid g/2 there.
inline ExtendedBits RoundToExtended(double hi, double lo) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, hi);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased >= 64 && biased < 2000) {  // hi in [2^-959, 2^977): g and 1/g are normal doubles
        const int exponent = biased - 1023;
        const double q = lo * PowerOfTwo(63 - exponent);  // lo/g
        if (std::fabs(q) <= 0x1p10) {
            constexpr double shifter = 0x1.8p52;  // adding and taking it off rounds to an integer, ties to even
            const bool negative = (bits >> 63) != 0;
            const std::uint16_t sign = negative ? 0x8000 : 0;
            const std::uint64_t head = (bits & ((1ull << 52) - 1)) | (1ull << 52);
            if (head == 1ull << 52 && q != 0 && (q < 0) != negative) {
                // Below a power of two: n steps of g/2 down from 2^64 of them.
                const double n = (2 * std::fabs(q) + shifter) - shifter;
                if (n == 0) return {static_cast<std::uint16_t>(sign | (exponent + kExtendedBias)), 1ull << 63};
                return {static_cast<std::uint16_t>(sign | (exponent - 1 + kExtendedBias)),
                        0 - static_cast<std::uint64_t>(n)};
            }
            const double n = (q + shifter) - shifter;
            const std::int64_t steps = static_cast<std::int64_t>(negative ? -n : n);  // away from zero
            return {static_cast<std::uint16_t>(sign | (exponent + kExtendedBias)),
                    (head << 11) + static_cast<std::uint64_t>(steps)};
        }
    }
    return RoundAnySumToExtended(hi, lo);
}

}  // namespace raumsonde
