// The number format and the build settings the model's bits depend on.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants.h"
#include "extended.h"

namespace raumsonde {
namespace {

TEST(Arithmetic, LongDoubleIsX87Extended) {
    EXPECT_EQ(LDBL_MANT_DIG, 64);
    EXPECT_EQ(LDBL_MAX_EXP, 16384);
    // 1 + 2^-63 is representable only with a 64-bit significand.
    volatile long double tiny = 0x1p-63L;
    EXPECT_NE(1.0L + tiny, 1.0L);
}

TEST(Arithmetic, SqrtIsCorrectlyRounded) {
    EXPECT_EQ(Sqrt(2.25L), 1.5L);
    const long double r = Sqrt(2.0L);
    // r is the nearest extended to √2: its square brackets 2 within half an ulp.
    const long double below = std::nextafter(r, 0.0L), above = std::nextafter(r, 4.0L);
    EXPECT_LT(std::fabs(r * r - 2.0L), std::fabs(below * below - 2.0L));
    EXPECT_LT(std::fabs(r * r - 2.0L), std::fabs(above * above - 2.0L));
}

struct RoundCase {
    long double value;
    std::int64_t rounded, truncated;
};

TEST(Arithmetic, RoundHalvesToEvenAndTruncTowardZero) {
    const RoundCase cases[] = {
        {16260.5L, 16260, 16260}, {16261.5L, 16262, 16261}, {16261.49L, 16261, 16261},
        {-2.5L, -2, -2},          {-1.5L, -2, -1},          {0.5L, 0, 0},
        {-0x1p63L, INT64_MIN, INT64_MIN}, {0x1p63L - 1, INT64_MAX, INT64_MAX},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(Round64(c.value), c.rounded) << static_cast<double>(c.value);
        EXPECT_EQ(Trunc64(c.value), c.truncated) << static_cast<double>(c.value);
    }
}

TEST(Arithmetic, OutOfRangeConversionsAreInvalidOperations) {
    for (const long double v : {0x1p63L, -0x1p63L - 2, 1e19L, -1e30L, static_cast<long double>(NAN)}) {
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
    EXPECT_EQ(StoreDouble(static_cast<long double>(DBL_MAX)), DBL_MAX);
    // Just below the midpoint above DBL_MAX still rounds down to DBL_MAX.
    EXPECT_EQ(StoreDouble(std::nextafter(0x1.fffffffffffff8p1023L, 0.0L)), DBL_MAX);
    for (const long double v : {0x1.fffffffffffff8p1023L, 1e400L, -1e400L}) {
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
        long double numerator, denominator;
        const char* message;
    };
    const Case cases[] = {
        {0.0L, 0.0L, "Ungültige Gleitkommaoperation"},
        {-0.0L, 0.0L, "Ungültige Gleitkommaoperation"},
        {1.0L, 0.0L, "Gleitkommadivision durch Null"},
        {LDBL_MAX, 0.5L, "Gleitkommaüberlauf"},
    };
    for (const Case& c : cases) {
        try {
            CheckedQuotient(c.numerator, c.denominator);
            ADD_FAILURE() << "no failure for " << static_cast<double>(c.numerator);
        } catch (const SimError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(CheckedQuotient(1.0L, 4.0L), 0.25L);
}

// Each constant's hex literal is the nearest extended (or double) to its
// decimal, read by the C library's correctly rounded conversion.
TEST(Arithmetic, ConstantsMatchTheirDecimals) {
    struct Case {
        const char* name;
        long double value;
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
    for (const Case& c : cases) EXPECT_EQ(c.value, std::strtold(c.decimal, nullptr)) << c.name;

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
    volatile long double rate = EarthRate, radius = EarthOrbitRadius;
    EXPECT_EQ(EarthOrbitalSpeed, rate * radius);
    // The exact 2π·1.496e11/31558149 = 29785.16014846327447620…
    const long double nearestExact = std::strtold("29785.160148463274476206538611539836", nullptr);
    EXPECT_EQ(EarthOrbitalSpeed, std::nextafter(nearestExact, 1e5L));
}

}  // namespace
}  // namespace raumsonde
