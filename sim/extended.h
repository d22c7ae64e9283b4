// The model's number format: x87 80-bit extended precision, each operation
// rounded once to nearest-even at 64 bits. `Extended` is the one type the
// model computes in. On x86 it is the x87's long double (extended_x87.h);
// elsewhere, and in builds that ask for it (RAUMSONDE_SOFT_EXTENDED), the
// software binary80 (binary80.h), which gives the same bits.
#pragma once

#include <cstdint>

#include "errors.h"

#if !defined(RAUMSONDE_SOFT_EXTENDED) && !defined(__x86_64__) && !defined(__i386__)
#define RAUMSONDE_SOFT_EXTENDED 1
#endif

#ifdef RAUMSONDE_SOFT_EXTENDED
#include "binary80.h"
namespace raumsonde {
using Extended = Binary80;
// What the x87 control word would be for the arithmetic Binary80 does: all
// exceptions masked, 64-bit precision, rounding to nearest. Nothing to set.
inline std::uint16_t X87ControlWord() { return 0x037f; }
inline void SetX87ControlWord(std::uint16_t) {}
}  // namespace raumsonde
#else
#include "extended_x87.h"
#endif

namespace raumsonde {

static_assert(sizeof(Extended) >= 10 && std::is_trivially_copyable_v<Extended>,
              "Extended holds the 80 bits of an x87 extended value");

// d × (d × d): the integer-exponent path of a power function, two roundings.
inline Extended Cube(Extended d) { return d * (d * d); }

// A quotient whose result is NaN or infinite is what the FPU reports as a
// failure; we check for it instead of unmasking exceptions, so the failing
// value never reaches the state.
[[noreturn]] void RaiseQuotientFault(Extended numerator, Extended denominator);

inline Extended CheckedQuotient(Extended numerator, Extended denominator) {
    const Extended q = numerator / denominator;
    if (__builtin_expect(!IsFinite(q), 0)) RaiseQuotientFault(numerator, denominator);
    return q;
}

// Store into a double field: an extended value that rounds beyond the largest
// double overflows. 2^1024 − 2^970 is the midpoint above DBL_MAX; a tie rounds
// to the even neighbour, which is infinity.
inline double StoreDouble(Extended x) {
    constexpr Extended overflowThreshold = Extended::Literal(0x1.fffffffffffff8p1023L);
    if (__builtin_expect(!(Abs(x) < overflowThreshold), 0)) {
        if (IsNaN(x)) throw SimError(FailureKind::InvalidOperation);
        throw SimError(FailureKind::Overflow);
    }
    return static_cast<double>(x);
}

// Round to a 64-bit signed integer, halves to even (FISTP under the default
// control word). Just below 2^63 the spacing is 1/2, and 2^63 − 1/2 rounds to
// 2^63: the values whose rounding fits are [−2^63, 2^63 − 1/2).
inline std::int64_t Round64(Extended x) {
    if (!(x >= Extended::Literal(-0x1p63L) && x < Extended::Literal(0x1p63L - 0.5L)))
        throw SimError(FailureKind::InvalidOperation);
    return RoundToInt64(x);
}

// Truncate toward zero to a 64-bit signed integer; out of range is invalid.
inline std::int64_t Trunc64(Extended x) {
    if (!(x > Extended::Literal(-0x1p63L - 1.0L) && x < Extended::Literal(0x1p63L)))
        throw SimError(FailureKind::InvalidOperation);
    return TruncToInt64(x);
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
