// The exact decimal conversions against the C library's (glibc's strtold
// and printf, correctly rounded): reading random and hard decimal strings,
// printing random extended values. The quick suite checks a sample; the long
// verification (label "slow") many more.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal.h"
#include "extended_operands.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using testing::OperandRandom;

// Any value of the variable, set at all, turns on the long counts; unset, the quick sample runs.
bool LongVerification() { return std::getenv("RAUMSONDE_LONG_VERIFICATION") != nullptr; }

// Compares the raw fields instead of using ==, so a NaN matches a NaN with the same bits and −0
// differs from +0.
bool SameBits(Extended a, Extended b) {
    return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

// "0.<digits>e<exponent>" read by strtold and by DecimalToExtended.
::testing::AssertionResult ReadsLikeStrtold(bool negative, const std::string& digits, long exponent) {
    const std::string text = (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
    const Extended want = X(std::strtold(text.c_str(), nullptr));
    const Extended got = DecimalToExtended(negative, digits, exponent);
    if (SameBits(got, want)) return ::testing::AssertionSuccess();
    // Texts can run to thousands of digits (the 5000 threes, the 11,496-digit halfway value), so
    // the message shows at most the first 200 characters.
    return ::testing::AssertionFailure() << text.substr(0, 200) << (text.size() > 200 ? "…" : "");
}

std::string RandomDigits(OperandRandom& r, int count) {
    std::string d;
    // Each digit is one draw of Below(10); leading and trailing zeros come out as often as any
    // other digit.
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + r.Below(10));
    return d;
}

// 2^-16446, all 11,496 significant digits.
std::string HalfSmallestDenormal() {
    mpfr_t x;
    // Eight bits are enough: the value is a single power of two, so MPFR holds it exactly.
    mpfr_init2(x, 8);
    mpfr_set_ui_2exp(x, 1, -16446, MPFR_RNDN);
    mpfr_exp_t exponent;
    // Only the digit string is kept; the exponent MPFR returns is not used, because each case
    // states its own.
    char* text = mpfr_get_str(nullptr, &exponent, 10, 11496, x, MPFR_RNDN);
    std::string digits = text;
    mpfr_free_str(text);
    mpfr_clear(x);
    return digits;
}

TEST(DecimalReading, HardCasesReadLikeStrtold) {
    struct Case {
        const char* name;
        bool negative;
        std::string digits;
        long exponent;
    };
    const Case cases[] = {
        {"2^64 + 1: a tie, to even", false, "18446744073709551617", 20},
        {"2^64 + 1 and a little more", false, "18446744073709551617" + std::string(3000, '0') + "1", 20},
        {"2^64 + 3: a tie, to even upwards", false, "18446744073709551619", 20},
        {"0.1", false, "1", 0},
        {"one third, long", false, std::string(5000, '3'), 0},
        {"the largest extended", false, "118973149535723176502", 4933},
        {"just below the overflow midpoint", false, "1189731495357231765075", 4933},
        {"the overflow midpoint", false, "118973149535723176505351158982", 4933},
        {"a hair below it", false, "1189731495357231765053511589819", 4933},
        {"far beyond", true, "1", 5000},
        {"the smallest normal", false, "33621031431120935063", -4931},
        {"the smallest denormal", false, "36451995318824746025", -4950},
        {"half the smallest denormal: a tie, to 0", false, HalfSmallestDenormal(), -4950},
        {"a hair above it", false, HalfSmallestDenormal() + "1", -4950},
        {"a denormal", true, "5", -4940},
        {"far below", false, "9", -6000},
        {"leading and trailing zeros", false, "000123450000", 5},
        {"no digits", true, "", 7},
    };
    // Each case is checked on its own, and a failure carries the case's name.
    for (const Case& c : cases) EXPECT_TRUE(ReadsLikeStrtold(c.negative, c.digits, c.exponent)) << c.name;
}

// The exact decimal text of a point halfway between two extended values
// (MPFR at 70 bits holds it exactly), read as it is, a hair above and a
// hair below.
TEST(DecimalReading, HalfwayPointsReadLikeStrtold) {
    OperandRandom r(21);
    const int count = LongVerification() ? 30000 : 3000;
    mpfr_t mid, half;
    // At 70 bits both variables hold the midpoint exactly: it has at most 66 significant bits.
    mpfr_inits2(70, mid, half, static_cast<mpfr_ptr>(nullptr));
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
        // Mostly moderate exponents (short texts), now and then the denormals.
        const bool tiny = r.Below(50) == 0;
        const int e = tiny ? r.Between(-16445, -16370) : r.Between(-300, 300);
        // Normal exponents get the integer bit. Below −16382 the significand keeps its random bits
        // and is scaled by 2^-16445, so it is spaced like the denormals.
        const std::uint64_t m = r.Next() | (e >= -16382 ? 0x8000000000000000ull : 0);
        mpfr_set_uj_2exp(mid, m, e < -16382 ? -16445 : e - 63, MPFR_RNDN);
        // Half of one unit in the last place. Adding it to mid gives the point halfway between m
        // and m + 1 units.
        mpfr_set_ui_2exp(half, 1, (e < -16382 ? -16445 : e - 63) - 1, MPFR_RNDN);
        mpfr_add(mid, mid, half, MPFR_RNDN);  // exact: 66 bits
        mpfr_exp_t exponent;
        const std::size_t places = tiny ? 17000 : 420;  // enough for the exact expansion
        char* text = mpfr_get_str(nullptr, &exponent, 10, places, mid, MPFR_RNDN);
        const std::string digits = text;
        mpfr_free_str(text);
        // Appending "000001" moves the text just above the midpoint.
        const std::string above = digits + "000001";
        // Trailing zeros are dropped, the last nonzero digit is lowered by one, and nines are
        // appended. That gives a text just below the midpoint; the lowered digit is nonzero, so it
        // never goes below '0'.
        std::string below = digits.substr(0, digits.find_last_not_of('0') + 1);
        below.back() = static_cast<char>(below.back() - 1);
        below += "9999";
        // The cast gives the three pointers a single type, so the braced list can be deduced.
        for (const std::string* d : {&digits, &above, static_cast<const std::string*>(&below)}) {
            const bool negative = r.Below(2) == 0;
            if (!ReadsLikeStrtold(negative, *d, exponent)) {
                ++failures;
                // The check is run again only to get its message. After ten failures the outer
                // loop stops drawing.
                ADD_FAILURE() << ReadsLikeStrtold(negative, *d, exponent).message();
            }
        }
    }
    mpfr_clears(mid, half, static_cast<mpfr_ptr>(nullptr));
    EXPECT_EQ(failures, 0);
}

TEST(DecimalReading, RandomStringsReadLikeStrtold) {
    OperandRandom r(4932);
    const int count = LongVerification() ? 1000000 : 20000;
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
        // Three in four strings have 1 to 21 digits; the rest have 20 to 60, more than the
        // extended format can hold.
        const int length = r.Below(4) == 0 ? r.Between(20, 60) : r.Between(1, 21);
        // One exponent in eight reaches past both the overflow and the underflow edges; the rest
        // stay within ±40.
        const long exponent = r.Below(8) == 0 ? r.Between(-4960, 4940) : r.Between(-40, 40);
        const ::testing::AssertionResult same = ReadsLikeStrtold(r.Below(2) == 0, RandomDigits(r, length), exponent);
        if (!same) {
            ++failures;
            ADD_FAILURE() << same.message();
        }
    }
    EXPECT_EQ(failures, 0);
}

// printf's texts of the same value.
std::string Printf(const char* format, Extended x) {
    char text[128];
    // Native() passes the value as a long double, as %L requires; 128 bytes hold any 21-digit or
    // 17-place text.
    std::snprintf(text, sizeof text, format, x.Native());
    return text;
}
::testing::AssertionResult PrintsLikePrintf(Extended x) {
    const std::string general = Printf("%.21Lg", x);
    // The general format is compared for every value, including infinities and NaNs. The
    // scientific check below runs only for finite values.
    if (FormatGeneral(x, 21) != general) return ::testing::AssertionFailure() << general << " vs " << FormatGeneral(x, 21);
    if (!IsFinite(x)) return ::testing::AssertionSuccess();
    // The own text is built without a sign, hence Abs. %.17Le prints 1 + 17 = 18 significant
    // digits, which matches RoundedDigits(x, 18).
    const std::string scientific = Printf("%.17Le", Abs(x));  // d.ddd…e±x
    const DecimalDigits d = RoundedDigits(x, 18);
    // Like printf, the exponent gets at least two digits: 5 becomes "e+05", −12 becomes "e-12".
    const std::string mine = d.Digits.substr(0, 1) + "." + d.Digits.substr(1) + "e" + (d.Exponent < 0 ? "-" : "+") +
                             (std::abs(d.Exponent) < 10 ? "0" : "") + std::to_string(std::abs(d.Exponent));
    if (mine != scientific) return ::testing::AssertionFailure() << scientific << " vs " << mine;
    return ::testing::AssertionSuccess();
}

TEST(DecimalPrinting, PrintsLikePrintf) {
    const Extended cases[] = {
        0, -0.0, 1, -1, 0.1, 1e21, 1e20, 123456789012345678901.0, 1e-4, 1e-5, 0.00012345, X(LDBL_MAX),
        -X(LDBL_MAX), X(LDBL_MIN), X(LDBL_TRUE_MIN), Extended(HUGE_VAL), -Extended(HUGE_VAL), Extended(NAN),
        -Extended(NAN),
        // Ties at 18 and at 21 digits: to even.
        123456789012345678.5, 123456789012345679.5, X(0x1.fffffffffffffffep63L), Extended(0xfffffffffffffffdull) / 8,
        Extended(0xfffffffffffffffbull) / 8,
        // 9.99…95 carried to the next power of ten.
        X(9.9999999999999999995L), X(999999999999999999950.0L),
    };
    // Each value is checked in both formats, general and scientific.
    for (const Extended x : cases) EXPECT_TRUE(PrintsLikePrintf(x));
}

TEST(DecimalPrinting, RandomValuesPrintLikePrintf) {
    OperandRandom r(80);
    const int count = LongVerification() ? 300000 : 20000;
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
        Extended x;
        // Each of the three kinds is drawn with equal chance.
        switch (r.Below(3)) {
            case 0: {  // any value of the format
                const auto [a, b] = testing::DrawPair(r, testing::OperandClass::FullRange);
                // Only the first operand of the pair is turned into a value; the second goes
                // unused.
                x = Extended::FromBits(a.SignExponent, a.Significand);
                break;
            }
            case 1: {  // what a run prints
                const auto [a, b] = testing::DrawPair(r, testing::OperandClass::Step);
                x = Extended::FromBits(a.SignExponent, a.Significand);
                break;
            }
            default:  // halves of odd integers: decimal ties at 18 and 21 digits
                // The OR sets the top and the lowest bit, giving an odd 64-bit integer. Halving it
                // ends in .5, and dividing by 8 ends in .125, .375, .625 or .875.
                x = Extended(r.Next() | 0x8000000000000001ull) / (r.Below(2) == 0 ? 2 : 8);
                break;
        }
        const ::testing::AssertionResult same = PrintsLikePrintf(x);
        if (!same) {
            ++failures;
            ADD_FAILURE() << same.message();
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace raumsonde
