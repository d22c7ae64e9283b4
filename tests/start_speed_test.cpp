#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "errors.h"
#include "start_speed.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

struct ReadCase {
    const char* text;
    char separator;
    Extended expected;
};

TEST(StartSpeed, ReadsTheAcceptedForms) {
    const ReadCase cases[] = {
        {"16260", ',', X(16260.0L)},
        {"16260,5", ',', X(16260.5L)},
        {"16260.5", '.', X(16260.5L)},
        {"  16260  ", ',', X(16260.0L)},
        {"+42", ',', X(42.0L)},
        {"-29785,968", ',', -X(29785.968L)},
        {"1e4", ',', X(10000.0L)},
        {"1E+4", ',', X(10000.0L)},
        {"25e-1", ',', X(2.5L)},
        {",", ',', X(0.0L)},
        {"-,", ',', X(0.0L)},
        {",5", ',', X(0.5L)},
        {"5,", ',', X(5.0L)},
        {"0,005", ',', X(0.005L)},
        {"000123,4500", ',', X(123.45L)},
        {"0,1", ',', X(0.1L)},  // nearest extended, not a double widened
        {"1e-5000", ',', X(0.0L)},  // below the smallest denormal: underflow passes
        {"1,18973149535723176502e4932", ',', X(LDBL_MAX)},
        {"1e4000", ',', X(1e4000L)},  // beyond a double, still an extended value
        {"-1e4000", ',', -X(1e4000L)},
        {"e5", ',', X(0.0L)},  // no digit before the exponent: 0, like a lone separator
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadStartSpeed(c.text, c.separator), c.expected) << c.text;
    }
    EXPECT_TRUE(SignBit(ReadStartSpeed("-0", ',')));
}

TEST(StartSpeed, RoundsLongDigitStringsOnce) {
    // Near 2^64 extended values are 2 apart, so 2^64 + 1 is a midpoint.
    // Exactly halfway between 2^64 and 2^64 + 2 ties to even (2^64) ...
    EXPECT_EQ(ReadStartSpeed("18446744073709551617", ','), X(0x1p64L));
    // ... and anything beyond the midpoint, however far out, rounds up.
    const std::string aboveHalfway = "18446744073709551617," + std::string(25000, '0') + "1";
    EXPECT_EQ(ReadStartSpeed(aboveHalfway, ','), X(0x1p64L) + 2);
}

TEST(StartSpeed, RejectsWithTheTextAsGiven) {
    const char* const texts[] = {
        "",           // empty: empty quotes in the message
        " ",          // nothing after the spaces
        "-",          // a lone sign
        "+",
        "+ 5",        // space after the sign
        "16260.5",    // "." is not the separator under German settings
        "16.260",     // nor a grouping separator
        "1,2,3",      // two separators
        "\t16260",    // tabs are not spaces
        "16260\t",
        "1e",         // exponent without digits
        "1e+",
        "0x10",
        "nan",
        "inf",
        "abc",
        "1e4933",     // beyond the extended range
        "-1e4933",
        "１２３",      // full-width digits
    };
    for (const char* text : texts) {
        try {
            ReadStartSpeed(text, ',');
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SimError& e) {
            EXPECT_EQ(e.kind(), FailureKind::NotANumber);
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
        }
    }
}

TEST(StartSpeed, MessageCarriesEmbeddedNulAndWholeText) {
    const std::string text("12\0" "3", 4);
    try {
        ReadStartSpeed(text, ',');
        FAIL() << "accepted";
    } catch (const SimError& e) {
        EXPECT_EQ(e.message(), "'" + text + "' ist kein gültiger Gleitkommawert");
    }
}

// Ten megabytes of digits: the reader keeps a bounded number of them, yet
// the place of the point, the exponent and the message follow the whole text.
TEST(StartSpeed, TenMegabytesOfDigits) {
    constexpr std::size_t kTenMegabytes = 10u << 20;
    const std::string ones(kTenMegabytes, '1');
    try {
        ReadStartSpeed(ones, ',');
        ADD_FAILURE() << "accepted 10 MB of ones, far beyond the extended range";
    } catch (const SimError& e) {
        EXPECT_EQ(e.kind(), FailureKind::NotANumber);
        EXPECT_EQ(e.message(), "'" + ones + "' ist kein gültiger Gleitkommawert");
    }
    // 0,333… to ten million places is 1/3 rounded once.
    EXPECT_EQ(ReadStartSpeed("0," + std::string(kTenMegabytes, '3'), ','), X(1.0L) / X(3.0L));
    // Ten million integer digits scaled back by the exponent.
    EXPECT_EQ(ReadStartSpeed("1" + std::string(kTenMegabytes, '0') + "e-10485760", ','), X(1.0L));
    EXPECT_EQ(ReadStartSpeed("0." + std::string(kTenMegabytes - 1, '0') + "25e10485760", '.'), X(2.5L));
}

}  // namespace
}  // namespace raumsonde
