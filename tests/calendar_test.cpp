/*
 * Checks JulianDayToDate in two ways: against a table of Julian days with their expected dates,
 * and by walking 36,600 consecutive days from the launch moment. The table covers the day change,
 * year ends, leap and non-leap century years, dates before 1582 with no calendar switch, negative
 * Julian days, and year 9999. The walk checks that each date is the calendar successor of the one
 * before, so a single wrong date anywhere in the run's range shows up as a gap or a repeat.
 */
#include <gtest/gtest.h>

#include "calendar.h"

namespace raumsonde {
namespace {

// One expected conversion; the note is printed with the Julian day when a check fails and may be
// empty.
struct DateCase {
    double jd;
    std::int64_t day;
    std::int32_t month, year;
    const char* note;
};

TEST(JulianDayToDate, PublishedAndEdgeDates) {
    const DateCase cases[] = {
        {2453755.292, 19, 1, 2006, "the launch moment"},
        {2453755.5, 20, 1, 2006, "the day changes where jd + 0.5 is whole"},
        {2453755.4999, 19, 1, 2006, "the fraction never carries into the day"},
        {2451544.49, 31, 12, 1999, "31 December"},
        {2451544.5, 1, 1, 2000, "1 January"},
        {2454525.5, 29, 2, 2008, "leap day"},
        {2454526.5, 1, 3, 2008, ""},
        {2488068.5, 31, 12, 2099, ""},
        {2488069.5, 1, 1, 2100, ""},
        {2488127.5, 28, 2, 2100, "2100 has no 29 February"},
        {2488128.5, 1, 3, 2100, ""},
        {2490280.292, 20, 1, 2106, "the 100-year horizon of a run"},
        {2299160.5, 15, 10, 1582, ""},
        {2299159.5, 14, 10, 1582, "proleptic Gregorian, no calendar switch"},
        {0.0, 24, 11, -4713, "proleptic Gregorian"},
        {-1.4, 24, 11, -4713, "truncation toward zero: Z = 0"},
        {-1.5, 23, 11, -4713, ""},
        {1721425.5, 1, 1, 1, "start of year 1"},
        {1830690.5, 28, 2, 300, ""},
        {1830691.5, 29, 2, 300, "Alpha = -1 truncates to Trunc(Alpha / 4) = 0"},
        {1830692.4, 29, 2, 300, ""},
        {1830692.5, 2, 3, 300, "1 March 300 is skipped"},
        {5373483.5, 31, 12, 9999, "end of year 9999"},
    };
    // Day, month and year are checked separately, so a failure names which part is off.
    for (const DateCase& c : cases) {
        const CalendarDate d = JulianDayToDate(c.jd);
        EXPECT_EQ(d.Day, c.day) << c.jd << " " << c.note;
        EXPECT_EQ(d.Month, c.month) << c.jd << " " << c.note;
        EXPECT_EQ(d.Year, c.year) << c.jd << " " << c.note;
    }
}

TEST(JulianDayToDate, EveryDayOfTheRunRangeIsAValidDateOneAfterTheOther) {
    // Walking day by day from launch to beyond the horizon, each date is the
    // successor of the one before: a wrong constant shows up as a gap or a
    // repeat somewhere in these 36,600 days.
    CalendarDate previous = JulianDayToDate(2453755.292);
    // Lengths of a non-leap year, indexed by previous.Month − 1; this needs Month in 1 to 12,
    // which the ASSERTs below keep for every later step.
    const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int k = 1; k < 36600; ++k) {
        const CalendarDate d = JulianDayToDate(2453755.292 + k);
        // Gregorian rule: 2008 and 2000 are leap years, 2100 is not, so 28 February 2100 is
        // followed by 1 March.
        const bool leap = (previous.Year % 4 == 0 && previous.Year % 100 != 0) || previous.Year % 400 == 0;
        const int lastDay = daysInMonth[previous.Month - 1] + (previous.Month == 2 && leap ? 1 : 0);
        // For example, after 28 February 2100 lastDay is 28, so the next date must be the 1st of
        // the next month.
        if (previous.Day < lastDay) {
            ASSERT_EQ(d.Day, previous.Day + 1) << k;
            ASSERT_EQ(d.Month, previous.Month) << k;
            ASSERT_EQ(d.Year, previous.Year) << k;
        } else {
            ASSERT_EQ(d.Day, 1) << k;
            // Month % 12 + 1 wraps December (12) to January (1); the year grows only in that case.
            ASSERT_EQ(d.Month, previous.Month % 12 + 1) << k;
            ASSERT_EQ(d.Year, previous.Year + (previous.Month == 12 ? 1 : 0)) << k;
        }
        // ASSERT stops at the first wrong date, so one error does not cascade through the rest of
        // the walk.
        previous = d;
    }
}

}  // namespace
}  // namespace raumsonde
