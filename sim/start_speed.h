#pragma once

#include <string_view>

#include "extended.h"

namespace raumsonde {

// ReadStartSpeed — the typed start speed as an extended value.
//
// Given: the text of the start-speed field and the locale's decimal
// separator ("," under German settings, "." otherwise).
// Accepted, in order: spaces; an optional "+" or "-"; decimal digits with at
// most one separator; an optional exponent "E"/"e", optional sign, digits;
// trailing spaces. At least one character must follow the sign, so a lone
// separator reads as 0. Tabs, grouping and anything else are rejected.
// Returns: the value rounded once to nearest extended (ties to even);
// magnitudes too small for the format read as 0 or a denormal.
// Throws: SimError NotANumber carrying the text as given, for a text outside
// the grammar or a value beyond the extended range.
Extended ReadStartSpeed(std::string_view text, char decimalSeparator);

}  // namespace raumsonde
