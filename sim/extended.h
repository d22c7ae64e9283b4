// Primitive operations of the model's number format: x87 80-bit extended
// precision, each operation rounded to nearest-even once.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "errors.h"

static_assert(LDBL_MANT_DIG == 64, "the model needs long double to be the x87 80-bit extended format");
static_assert(sizeof(long double) >= 10, "the model needs long double to be the x87 80-bit extended format");

namespace raumsonde {

// The x87 control word: precision and rounding control decide the bits of
// every extended operation, so threads that must agree on bits share it.
inline std::uint16_t X87ControlWord() {
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
// The memory clobber keeps the computations that follow from being moved
// above the change.
inline void SetX87ControlWord(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }

// The correctly rounded extended square root (FSQRT under 64-bit precision
// control), without the library's errno handling in the hot path.
inline long double Sqrt(long double x) {
    __asm__("fsqrt" : "+t"(x));
    return x;
}

// d × (d × d): the integer-exponent path of a power function, two roundings.
inline long double Cube(long double d) { return d * (d * d); }

// A quotient whose result is NaN or infinite is what the FPU reports as a
// failure; we check for it instead of unmasking exceptions, so the failing
// value never reaches the state.
[[noreturn]] void RaiseQuotientFault(long double numerator, long double denominator);

inline long double CheckedQuotient(long double numerator, long double denominator) {
    const long double q = numerator / denominator;
    if (__builtin_expect(!(std::fabs(q) <= LDBL_MAX), 0)) RaiseQuotientFault(numerator, denominator);
    return q;
}

// Store into a double field: an extended value that rounds beyond the largest
// double overflows. 2^1024 − 2^970 is the midpoint above DBL_MAX; a tie rounds
// to the even neighbour, which is infinity.
inline double StoreDouble(long double x) {
    constexpr long double overflowThreshold = 0x1.fffffffffffff8p1023L;
    if (__builtin_expect(!(std::fabs(x) < overflowThreshold), 0)) {
        if (std::isnan(x)) throw SimError(FailureKind::InvalidOperation);
        throw SimError(FailureKind::Overflow);
    }
    return static_cast<double>(x);
}

// Round to a 64-bit signed integer, halves to even (FISTP under the default
// control word). Extended values in [−2^63, 2^63) are exactly the ones whose
// rounding fits: the spacing there is at most 1, beyond it 2.
inline std::int64_t Round64(long double x) {
    if (!(x >= -0x1p63L && x < 0x1p63L)) throw SimError(FailureKind::InvalidOperation);
    return std::llrint(x);
}

// Truncate toward zero to a 64-bit signed integer; out of range is invalid.
inline std::int64_t Trunc64(long double x) {
    if (!(x > -0x1p63L - 1.0L && x < 0x1p63L)) throw SimError(FailureKind::InvalidOperation);
    return static_cast<std::int64_t>(x);
}

// The low 32 bits of a 64-bit integer, as a two's-complement 32-bit value.
inline std::int32_t Low32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// base ± v in the low 32 bits, as a chart coordinate takes them.
inline std::int32_t Low32Plus(std::int32_t base, std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
inline std::int32_t Low32Minus(std::int32_t base, std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) - static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace raumsonde
