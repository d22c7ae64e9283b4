// The launch speeds of a sweep, FROM:TO:STEP, as texts for the start-speed
// reader.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace raumsonde {

// A sweep's input that cannot be used; the message is the German text the
// user sees.
class SweepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most speeds one sweep takes: far more than a sweep can compute in a
// day on one machine, far fewer than a mistyped step would ask for.
inline constexpr std::size_t kMaxSweepSpeeds = 100000;

// SweepSpeeds — the speeds FROM, FROM + STEP, ... up to TO (TO itself when
// it lies on the grid), as texts that read like the start-speed field.
//
// Given: "FROM:TO:STEP", each read like the start-speed field with
// `decimalSeparator` (so "1,5e4" is 15000 under ","); STEP > 0, TO ≥ FROM.
// Returns: each speed as the shortest plain decimal text of its exact value
// ("13000", "13000,5", "-0,25"): no exponent, no trailing zeros. The grid is
// computed in exact decimal arithmetic, so no speed drifts by a rounding.
// Throws: SweepError for a malformed range, a number that is not one (with
// the field's own message), more than 18 significant digits, a step of 0
// or less, TO below FROM, or more than kMaxSweepSpeeds speeds.
std::vector<std::string> SweepSpeeds(std::string_view range, char decimalSeparator);

}  // namespace raumsonde
