// Exact conversions between decimal text and extended values, on integers
// alone: no long double, printf or strtold anywhere, so they give the same
// text and the same bits on every machine (WebAssembly's long double is
// another format, and a library conversion through it would round twice).
#pragma once

#include <string>
#include <string_view>

#include "extended.h"

namespace raumsonde {

// DecimalToExtended — the extended value of a decimal number.
//
// Given: the sign; significant digits d1 d2 … (characters '0'–'9', any
// count), and the decimal exponent e of 0.d1d2… × 10^e.
// Returns: the value rounded once to the nearest extended (ties to even),
// as strtold rounds: denormals below 2^-16382, ±0 below half the smallest
// denormal, ±infinity from the midpoint above the largest value on.
Extended DecimalToExtended(bool negative, std::string_view digits, long exponent);

// The first significant decimal digits of an extended value.
struct DecimalDigits {
    std::string Digits;  // exactly the count asked for; all zeros for zero
    int Exponent = 0;    // the value is d1.d2d3… × 10^Exponent
};

// RoundedDigits — |x| to `count` significant digits (1 ≤ count ≤ 36), from its
// exact decimal expansion rounded once to nearest, ties to even, as printf's
// %.{count−1}Le writes them (a carry such as 9.99…→10.0… moves the exponent).
// x must be finite.
DecimalDigits RoundedDigits(Extended x, int count);

// FormatGeneral — x as printf's "%.{precision}Lg" writes it in the C
// locale: `precision` significant digits (0 counts as 1), fixed notation
// while the decimal exponent X of the rounded value has −4 ≤ X < precision,
// else d.ddde±XX; trailing zeros dropped, and a point with nothing after it;
// "inf", "-inf", "nan", "-nan" (the sign bit of a NaN shows).
std::string FormatGeneral(Extended x, int precision);

}  // namespace raumsonde
