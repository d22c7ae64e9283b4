#pragma once

#include <cstdint>

namespace raumsonde {

struct CalendarDate {
    std::int64_t Day;    // 1..31
    std::int32_t Month;  // 1..12
    std::int32_t Year;   // astronomical numbering: the year before 1 is 0
};

// JulianDayToDate — calendar date of a Julian day.
//
// Given: jd, a Julian day (days begin at noon).
// Returns: the whole day of the month, the month and the year.
// Notes: Meeus's algorithm with the Gregorian correction applied to every
// day (no switch to the Julian calendar before 1582: dates are proleptic
// Gregorian) and without the fraction of the day. Each floating operation is
// one extended operation; Trunc is toward zero and the intermediates are
// 32-bit integers. For 0 ≤ jd + 0.5 < 12,000,000 the month is 1..12 and the
// day 1..31; one quirk of truncation toward zero yields 29 February 300.
// Reference: J. Meeus, Astronomical Algorithms, 2nd ed., chapter 7.
CalendarDate JulianDayToDate(double jd);

}  // namespace raumsonde
