// The number format and the build settings the model's bits depend on.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants.h"
#include "extended.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

// The neighbours of a positive normal x.
Extended NextUp(Extended x) {
    const std::uint64_t m = x.Significand() + 1;
    return m == 0 ? Extended::FromBits(x.SignExponent() + 1, 0x8000000000000000ull) : Extended::FromBits(x.SignExponent(), m);
}
Extended NextDown(Extended x) {
    const std::uint64_t m = x.Significand() - 1;
    return m >> 63 == 0 ? Extended::FromBits(x.SignExponent() - 1, ~0ull) : Extended::FromBits(x.SignExponent(), m);
}

TEST(Arithmetic, ExtendedIsTheX87Format) {
    // Sign and exponent 0x3fff with the integer bit alone: 1.
    EXPECT_EQ(Extended::FromBits(0x3fff, 0x8000000000000000ull), 1);
    EXPECT_EQ(Extended::FromBits(0xc000, 0xc000000000000000ull), -3);
    EXPECT_EQ(Extended(1).SignExponent(), 0x3fff);
    // 1 + 2^-63 is representable only with a 64-bit significand.
    volatile double tiny = 0x1p-63;
    EXPECT_NE(Extended(1) + Extended(tiny), 1);
    EXPECT_EQ(Extended(1) + Extended(tiny) / 2, 1);  // the tie goes to the even 1
    EXPECT_EQ(Extended::Literal(0x1p16383L) * 2, Extended(HUGE_VAL));  // the top of the exponent range
    EXPECT_EQ(Extended::FromBits(0, 1) / 2, 0);  // below the smallest denormal: tie to even, 0
}

TEST(Arithmetic, SqrtIsCorrectlyRounded) {
    EXPECT_EQ(Sqrt(Extended(2.25)), 1.5);
    const Extended r = Sqrt(Extended(2));
    // r is the nearest extended to √2: its square brackets 2 within half an ulp.
    const Extended below = NextDown(r), above = NextUp(r);
    EXPECT_LT(Abs(r * r - 2), Abs(below * below - 2));
    EXPECT_LT(Abs(r * r - 2), Abs(above * above - 2));
}

struct RoundCase {
    Extended value;
    std::int64_t rounded, truncated;
};

TEST(Arithmetic, RoundHalvesToEvenAndTruncTowardZero) {
    const RoundCase cases[] = {
        {16260.5, 16260, 16260}, {16261.5, 16262, 16261}, {X(16261.49L), 16261, 16261},
        {-2.5, -2, -2},          {-1.5, -2, -1},          {0.5, 0, 0},
        {-0x1p63, INT64_MIN, INT64_MIN}, {X(0x1p63L - 1), INT64_MAX, INT64_MAX},
        {X(0x1p63L - 1.5L), INT64_MAX - 1, INT64_MAX - 1},  // a tie below the top: to the even neighbour
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(Round64(c.value), c.rounded) << static_cast<double>(c.value);
        EXPECT_EQ(Trunc64(c.value), c.truncated) << static_cast<double>(c.value);
    }
}

TEST(Arithmetic, OutOfRangeConversionsAreInvalidOperations) {
    // 2^63 − 1/2 rounds to the even 2^63, beyond the range; it truncates into it.
    EXPECT_THROW(Round64(X(0x1p63L - 0.5L)), SimError);
    EXPECT_EQ(Trunc64(X(0x1p63L - 0.5L)), INT64_MAX);
    for (const Extended v : {X(0x1p63L), X(-0x1p63L - 2), X(1e19L), X(-1e30L), Extended(NAN)}) {
        EXPECT_THROW(Round64(v), SimError) << static_cast<double>(v);
        try {
            Trunc64(v);
            ADD_FAILURE() << "no failure for " << static_cast<double>(v);
        } catch (const SimError& e) {
            EXPECT_STREQ(e.what(), "Ungültige Gleitkommaoperation");
        }
    }
}

TEST(Arithmetic, StoringIntoADoubleOverflowsOnlyBeyondItsRange) {
    EXPECT_EQ(StoreDouble(DBL_MAX), DBL_MAX);
    // Just below the midpoint above DBL_MAX still rounds down to DBL_MAX.
    EXPECT_EQ(StoreDouble(NextDown(X(0x1.fffffffffffff8p1023L))), DBL_MAX);
    for (const Extended v : {X(0x1.fffffffffffff8p1023L), X(1e400L), X(-1e400L)}) {
        try {
            StoreDouble(v);
            ADD_FAILURE() << "no overflow";
        } catch (const SimError& e) {
            EXPECT_STREQ(e.what(), "Gleitkommaüberlauf");
        }
    }
}

TEST(Arithmetic, QuotientFaults) {
    struct Case {
        Extended numerator, denominator;
        const char* message;
    };
    const Case cases[] = {
        {0.0, 0.0, "Ungültige Gleitkommaoperation"},
        {-0.0, 0.0, "Ungültige Gleitkommaoperation"},
        {1.0, 0.0, "Gleitkommadivision durch Null"},
        {X(LDBL_MAX), 0.5, "Gleitkommaüberlauf"},
    };
    for (const Case& c : cases) {
        try {
            CheckedQuotient(c.numerator, c.denominator);
            ADD_FAILURE() << "no failure for " << static_cast<double>(c.numerator);
        } catch (const SimError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(CheckedQuotient(1, 4), 0.25);
}

// Each constant's hex literal is the nearest extended (or double) to its
// decimal, read by the C library's correctly rounded conversion.
TEST(Arithmetic, ConstantsMatchTheirDecimals) {
    struct Case {
        const char* name;
        Extended value;
        const char* decimal;
    };
    const Case cases[] = {
        {"SunGM", SunGM, "-1.3271249e20"},
        {"EarthGM", EarthGM, "-3.98597976e14"},
        {"GravConst", GravConst, "-6.674e-11"},
        {"EarthOrbitRadius", EarthOrbitRadius, "1.496e11"},
        {"JupiterOrbitRadius", JupiterOrbitRadius, "8.0036e11"},
        {"EarthRate", EarthRate, "1.99098664094005845429188092323127245783469e-7"},
        {"JupiterRate", JupiterRate, "1.65346981767883854655928599119973836010377e-8"},
        {"EarthOrbitalSpeed", EarthOrbitalSpeed, "29785.160148463274478"},
        {"LaunchLoss", LaunchLoss, "0.192"},
        {"AutoPauseDistance", AutoPauseDistance, "4.923e12"},
        {"TimeHorizon", TimeHorizon, "3.15576e9"},
        {"StopMarkerTime", StopMarkerTime, "1e10"},
        {"LaunchJulianDay", LaunchJulianDay, "2453755.292"},
        {"OrbitScale", OrbitScale, "1.726496218e-10"},
        {"VelocityDistanceScale", VelocityDistanceScale, "1.7469e-10"},
        {"VelocitySpeedScale", VelocitySpeedScale, "0.01"},
        {"NearEarthLimit", NearEarthLimit, "5e8"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, X(std::strtold(c.decimal, nullptr))) << c.name;

    struct DoubleCase {
        const char* name;
        double value;
        const char* decimal;
    };
    const DoubleCase doubles[] = {
        {"EarthPhaseJupiterOn", EarthPhaseJupiterOn, "0.03490658503988659"},
        {"JupiterPhaseJupiterOn", JupiterPhaseJupiterOn, "1.6789194739559454"},
        {"EarthPhaseJupiterOff", EarthPhaseJupiterOff, "0.17453292519943295"},
        {"JupiterPhaseJupiterOff", JupiterPhaseJupiterOff, "4.188790204786391"},
    };
    for (const DoubleCase& c : doubles) EXPECT_EQ(c.value, std::strtod(c.decimal, nullptr)) << c.name;
}

TEST(Arithmetic, OrbitalSpeedIsTheRoundedProductOneUlpAboveTheExactValue) {
    EXPECT_EQ(EarthOrbitalSpeed, EarthRate * EarthOrbitRadius);
    // The exact 2π·1.496e11/31558149 = 29785.16014846327447620…
    const Extended nearestExact = X(std::strtold("29785.160148463274476206538611539836", nullptr));
    EXPECT_EQ(EarthOrbitalSpeed, NextUp(nearestExact));
}

}  // namespace
}  // namespace raumsonde
