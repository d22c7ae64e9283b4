#pragma once

#include <string>

#include "extended.h"

namespace raumsonde {

// FormatFixed — fixed-point text of an extended value, as the readouts show it.
//
// Given: value; precision (clamped to 2..18), the most significant digits
// shown; decimals (at most 18), the places after the separator; the
// separator character.
// Returns: fixed notation ("-", integer part, separator, exactly `decimals`
// places) while the rounded value has at most `precision` integer digits,
// else exponent notation ("1,2346E05": no "+", exponent digits padded to
// `decimals` when that is 4 or less). No grouping.
// Notes: rounds twice — first the exact value to 18 significant digits, ties
// to even (as printf's %.17Le, but on integers: the same text everywhere), then
// half away from zero at the last shown place. Zero and values below the
// smallest normal extended give "0" with zeros after the separator; NaN and
// infinities give "NAN", "INF", "-INF".
std::string FormatFixed(Extended value, int precision, int decimals, char decimalSeparator);

}  // namespace raumsonde
