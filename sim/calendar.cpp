/*
 * Converts a Julian day to a proleptic Gregorian date by Meeus's steps, with each floating step
 * done once in extended precision and each integer step in wrapping 32-bit arithmetic.
 */
#include "calendar.h"

#include "extended.h"

namespace raumsonde {

namespace {
// Integer steps of the algorithm are 32-bit and wrap rather than trap.
std::int32_t Add32(std::int32_t a, std::int32_t b) {
    // Going through unsigned makes overflow wrap modulo 2^32 rather than be undefined for signed
    // int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Trunc32(Extended x) { return Low32(Trunc64(x)); }

constexpr Extended kMeeus1221 = Extended::Literal(0xf.433333333333333p+3L);    // 122.1, nearest extended
constexpr Extended kMeeus306001 = Extended::Literal(0xf.4cd013a92a30553p+1L);  // 30.6001, nearest extended
}  // namespace

CalendarDate JulianDayToDate(double jd) {
    // Adding 0.5 moves the day's start from noon to midnight.
    const std::int32_t z = Trunc32(Extended(jd) + 0.5);
    const std::int32_t alpha = Trunc32((Extended(z) - 1867216.25) / Extended(36524.25));
    const std::int32_t a = Sub32(Add32(Add32(z, 1), alpha), Trunc32(Extended(alpha) / 4));
    const std::int32_t b = Add32(a, 1524);
    const std::int32_t c = Trunc32((Extended(b) - kMeeus1221) / 365.25);
    const std::int32_t d = Trunc32(Extended(365.25) * Extended(c));
    const std::int32_t bd = Sub32(b, d);
    const std::int32_t e = Trunc32(Extended(bd) / kMeeus306001);
    CalendarDate date;
    // Example: jd 2436116.31 gives z 2436116, b 2437653, c 6673, bd 340, e 11, so the date is day
    // 4, month 10, year 1957.
    date.Day = static_cast<std::int64_t>(bd) - Trunc64(kMeeus306001 * Extended(e));
    // An e of 14 or 15 gives January or February, which count in the year after c − 4716.
    if (e > 13) {
        date.Month = Sub32(e, 13);
        date.Year = Sub32(c, 4715);
    } else {
        date.Month = Sub32(e, 1);
        date.Year = Sub32(c, 4716);
    }
    return date;
}

}  // namespace raumsonde
