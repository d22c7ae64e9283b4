#include "readouts.h"

#include "calendar.h"
#include "constants.h"
#include "extended.h"
#include "format_fixed.h"

namespace raumsonde {

DateTexts CalendarDateTexts(double julianDay) {
    const CalendarDate date = JulianDayToDate(julianDay);
    return {std::to_string(date.Day), std::to_string(date.Month), std::to_string(date.Year)};
}

ReadoutTexts MakeReadouts(const SimState& s, char decimalSeparator) {
    ReadoutTexts texts;
    texts.Speed = std::to_string(Round64(s.ProbeSpeed));
    // The quotient goes on in extended; only the years and the Julian day are
    // rounded to double, as the date conversion and the years field take them.
    texts.Distance = FormatFixed(s.SunDistance / MetresPerAU, 5, 2, decimalSeparator);
    const double years = static_cast<double>(s.Time / SecondsPerJulianYear);
    const double julianDay = static_cast<double>(s.Time / SecondsPerDay + LaunchJulianDay);
    texts.Date = CalendarDateTexts(julianDay);
    texts.Years = FormatFixed(years, 6, 2, decimalSeparator);
    return texts;
}

}  // namespace raumsonde
