#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "format_fixed.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

struct FixedCase {
    Extended value;
    const char* precision5;
    const char* precision6;
};

TEST(FormatFixed, ReadoutTable) {
    // The decimals stand for their nearest double, as the readouts get them.
    const FixedCase cases[] = {
        {0.0, "0,00", "0,00"},
        {0.004, "0,00", "0,00"},
        {0.005, "0,01", "0,01"},
        {0.125, "0,13", "0,13"},
        {1.0, "1,00", "1,00"},
        {X(4.923e12L) / X(1.496e11L), "32,91", "32,91"},
        {999.995, "1000,00", "1000,00"},
        {1234.5678, "1234,60", "1234,57"},
        {9999.95, "10000,00", "9999,95"},
        {12345.678, "12346,00", "12345,70"},
        {99999.5, "1E05", "99999,50"},
        {123456.789, "1,2346E05", "123457,00"},
        {999999.5, "1E06", "1E06"},
        {1.5e7, "1,5E07", "1,5E07"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, 5, 2, ','), c.precision5) << static_cast<double>(c.value);
        EXPECT_EQ(FormatFixed(c.value, 6, 2, ','), c.precision6) << static_cast<double>(c.value);
    }
}

TEST(FormatFixed, EdgeCases) {
    struct Case {
        Extended value;
        int precision, decimals;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        // The 18-digit form of 0.125 − 2^-66 is exactly 0.125, which then rounds up.
        {X(0.125L) - X(0x1p-66L), 5, 2, ',', "0,13"},
        {0.125, 6, 2, '.', "0.13"},
        {-0.125, 5, 2, ',', "-0,13"},
        {-0.004, 5, 2, ',', "0,00"},  // rounds away: no "-0,00"
        {-1234.5678, 5, 2, ',', "-1234,60"},
        {X(LDBL_TRUE_MIN), 5, 2, ',', "0,00"},  // denormals count as zero
        {0.00001, 5, 2, ',', "0,00"},
        {99999.49, 5, 2, ',', "99999,00"},
        {1e-5, 5, 6, ',', "0,000010"},
        {1.5, 5, 0, ',', "2"},
        {2.5, 5, 0, ',', "3"},  // half away from zero at the shown place
        {123.0, 1, 2, ',', "1,2E02"},  // precision below 2 counts as 2
        {X(1e300L), 5, 2, ',', "1E300"},
        {X(1.234e-300L), 18, 2, ',', "0,00"},
        {123456.0, 5, 5, ',', "1,2346E5"},  // no padding beyond 4 decimals
        {123456.0, 5, 4, ',', "1,2346E0005"},
        {X(1e20L), 18, 2, ',', "1E20"},
        {X(1e-20L), 18, 40, ',', "0,000000000000000000"},  // decimals above 18 count as 18
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals, c.separator), c.expected)
            << static_cast<double>(c.value) << " p=" << c.precision << " d=" << c.decimals;
    }
}

TEST(FormatFixed, NonFiniteValues) {
    EXPECT_EQ(FormatFixed(NAN, 5, 2, ','), "NAN");
    EXPECT_EQ(FormatFixed(INFINITY, 5, 2, ','), "INF");
    EXPECT_EQ(FormatFixed(-INFINITY, 5, 2, ','), "-INF");
}

}  // namespace
}  // namespace raumsonde
