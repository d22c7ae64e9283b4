/*
 * Tests how MakeReadouts turns a state's time, speed and sun distance into six texts with a given
 * decimal separator, and how CalendarDateTexts turns a Julian day into day, month and year texts.
 * StateAt builds a state holding only those three inputs. A speed too large for a 64-bit whole
 * number must raise SimError instead of returning texts.
 */
#include <gtest/gtest.h>

#include "errors.h"
#include "readouts.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

// Every other field keeps its SimState default, so each case varies only what the readouts use.
SimState StateAt(Extended time, Extended speed, Extended distance) {
    SimState s;
    s.Time = time;
    s.ProbeSpeed = speed;
    s.SunDistance = distance;
    return s;
}

TEST(Readouts, SixTextsOfASample) {
    struct Case {
        Extended time, speed, distance;
        char separator;
        const char *speedText, *distanceText, *day, *month, *year, *years;
    };
    // The first two rows show that a speed halfway between two integers rounds to the even one:
    // 16260.5 gives "16260" and 16261.5 gives "16262". Distance is shown in units of 1.496e11 m,
    // so 4.923e12 gives 32.907, printed "32,91".
    const Case cases[] = {
        {0, X(16260.5L), X(1.496e11L), ',', "16260", "1,00", "19", "1", "2006", "0,00"},
        {0, X(16261.5L), X(4.923e12L), ',', "16262", "32,91", "19", "1", "2006", "0,00"},
        {0, X(16261.49L), X(1.496e11L), '.', "16261", "1.00", "19", "1", "2006", "0.00"},
        // 3944700 s is exactly 0.125 years, shown rounded up.
        {3944700, 0, 0, ',', "0", "0,00", "6", "3", "2006", "0,13"},
        // The 100-year horizon.
        {X(3.15576e9L), 0, X(1.496e11L) * X(99999.5L), ',', "0", "1E05", "20", "1", "2106", "100,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row: time " << static_cast<double>(c.time) << " s, speed "
                                          << static_cast<double>(c.speed) << " m/s, distance "
                                          << static_cast<double>(c.distance) << " m, separator '" << c.separator << "'");
        const ReadoutTexts t = MakeReadouts(StateAt(c.time, c.speed, c.distance), c.separator);
        EXPECT_EQ(t.Speed, c.speedText);
        EXPECT_EQ(t.Distance, c.distanceText);
        EXPECT_EQ(t.Date.Day, c.day);
        EXPECT_EQ(t.Date.Month, c.month);
        EXPECT_EQ(t.Date.Year, c.year);
        EXPECT_EQ(t.Years, c.years);
    }
}

TEST(Readouts, LaunchDateTexts) {
    const DateTexts d = CalendarDateTexts(2453755.292);
    EXPECT_EQ(d.Day, "19");
    EXPECT_EQ(d.Month, "1");
    EXPECT_EQ(d.Year, "2006");
    EXPECT_EQ(CalendarDateTexts(0.0).Year, "-4713");
}

TEST(Readouts, SpeedBeyond64BitsFailsBeforeAnyText) {
    try {
        MakeReadouts(StateAt(0, X(0x1p63L), X(1.496e11L)), ',');
        FAIL() << "no failure";
    } catch (const SimError& e) {
        EXPECT_STREQ(e.what(), "Ungültige Gleitkommaoperation");
    }
    // 2^63 - 1 is exact in an 80-bit value, so the limit sits exactly at the largest signed 64-bit
    // integer.
    EXPECT_EQ(MakeReadouts(StateAt(0, X(0x1p63L) - 1, X(1.496e11L)), ',').Speed, "9223372036854775807");
}

}  // namespace
}  // namespace raumsonde
