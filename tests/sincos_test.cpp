// The correctly rounded sine and cosine against MPFR, path by path.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "constants.h"
#include "errors.h"
#include "extended.h"
#include "planets.h"
#include "run.h"
#include "sincos.h"

namespace raumsonde {
namespace {

// The long verification (CTest label "slow") sets this; the quick suite
// checks a sample of the same cases.
bool LongVerification() { return std::getenv("RAUMSONDE_LONG_VERIFICATION") != nullptr; }

// The tests reason in long double, as MPFR's _ld functions and the tables
// of arguments do; the code under test takes and gives Extended.
void SinCos(long double x, long double& sine, long double& cosine) {
    Extended s, c;
    raumsonde::SinCos(Extended::FromNative(x), s, c);
    sine = s.Native();
    cosine = c.Native();
}
void At(SinCosPairStream& stream, long double x0, long double x1, long double (&out)[4]) {
    Extended e[4];
    stream.At(Extended::FromNative(x0), Extended::FromNative(x1), e);
    for (int i = 0; i < 4; ++i) out[i] = e[i].Native();
}

bool SameBits(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Sine and cosine rounded once from the exact values, independently of
// the code under test.
struct Reference {
    long double Sin, Cos;
};
Reference ReferenceOf(long double x) {
    if (!std::isfinite(x)) return {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::quiet_NaN()};
    // Reused across calls: the long verification asks for tens of millions.
    struct Scratch {
        Scratch() { mpfr_inits2(64, mx, ms, mc, static_cast<mpfr_ptr>(nullptr)); }
        ~Scratch() { mpfr_clears(mx, ms, mc, static_cast<mpfr_ptr>(nullptr)); }
        mpfr_t mx, ms, mc;
    };
    thread_local Scratch m;
    mpfr_set_ld(m.mx, x, MPFR_RNDN);
    mpfr_sin_cos(m.ms, m.mc, m.mx, MPFR_RNDN);  // each correctly rounded to 64 bits
    return {mpfr_get_ld(m.ms, MPFR_RNDN), mpfr_get_ld(m.mc, MPFR_RNDN)};
}

// Counts of this thread's paths since the fixture began.
class SinCosCountsFixture : public ::testing::Test {
protected:
    void SetUp() override { before_ = ThisThreadSinCosCounts(); }
    SinCosCounts Since() const {
        const SinCosCounts& now = ThisThreadSinCosCounts();
        return {now.StreamRefreshes - before_.StreamRefreshes, now.StreamNewSteps - before_.StreamNewSteps,
                now.StreamUndecided - before_.StreamUndecided, now.DirectUndecided - before_.DirectUndecided,
                now.MpfrCalls - before_.MpfrCalls};
    }

private:
    SinCosCounts before_;
};

long double RandomFullSignificand(std::mt19937_64& rng, int minExponent, int maxExponent) {
    const int exponent = minExponent + static_cast<int>(rng() % static_cast<unsigned>(maxExponent - minExponent));
    const long double significand = static_cast<long double>(rng() | (1ull << 63)) * 0x1p-64L;  // [1/2, 1)
    const long double x = std::ldexp(significand, exponent + 1);
    return (rng() & 1) != 0 ? -x : x;
}

using SinCosDirect = SinCosCountsFixture;

TEST_F(SinCosDirect, RandomFullSignificandArgumentsMatchMpfr) {
    std::mt19937_64 rng(20261215);
    const long count = LongVerification() ? 1000000 : 100000;
    long mismatches = 0;
    for (long i = 0; i < count; ++i) {
        // 2^-40 ≤ |x| < 2^14: tiny, direct and beyond the direct path's reach.
        const long double x = RandomFullSignificand(rng, -40, 14);
        long double s, c;
        SinCos(x, s, c);
        const Reference r = ReferenceOf(x);
        if (!SameBits(s, r.Sin) || !SameBits(c, r.Cos)) {
            if (++mismatches <= 5) ADD_FAILURE() << std::hexfloat << "x = " << x << ": " << s << ", " << c;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << count;
    // Arguments of 4096 and more go to MPFR directly.
    EXPECT_GT(Since().MpfrCalls, static_cast<std::uint64_t>(count / 50));
}

struct Special {
    const char* name;
    long double x, sine, cosine;
};

TEST_F(SinCosDirect, SpecialArguments) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const Special cases[] = {
        {"zero", 0.0L, 0.0L, 1.0L},
        {"negative zero keeps its sign", -0.0L, -0.0L, 1.0L},
        {"smallest subnormal", LDBL_TRUE_MIN, LDBL_TRUE_MIN, 1.0L},
        {"below 2^-33 the sine is x", 0x1.fffffffffffffffep-34L, 0x1.fffffffffffffffep-34L, 1.0L},
        {"infinity", inf, nan, nan},
        {"negative infinity", -inf, nan, nan},
        {"NaN", nan, nan, nan},
    };
    for (const Special& c : cases) {
        long double s, co;
        SinCos(c.x, s, co);
        EXPECT_TRUE(SameBits(s, c.sine)) << c.name;
        EXPECT_TRUE(SameBits(co, c.cosine)) << c.name;
    }
    // The edges of the paths, and huge arguments, against MPFR.
    for (const long double x : {0x1p-33L, -0x1p-33L, std::nextafter(4096.0L, 0.0L), 4096.0L, -4096.0L, 1e300L,
                                LDBL_MAX, -LDBL_MAX, 0x1p63L, 1991.0L}) {
        long double s, c;
        SinCos(x, s, c);
        const Reference r = ReferenceOf(x);
        EXPECT_TRUE(SameBits(s, r.Sin) && SameBits(c, r.Cos)) << std::hexfloat << x;
    }
}

// Arguments whose sine or cosine lies within a few millionths of an ulp of
// a rounding midpoint (found by a search over 4 million random arguments
// against MPFR at 256 bits), and the extended values next to k·π/2, whose
// sine or cosine is tiny: the direct path leaves the hardest to MPFR.
TEST_F(SinCosDirect, HardToRoundArguments) {
    std::vector<long double> arguments = {
        0xa.a47acce5ada7376p+6L, 0xe.4b944f02b3c5672p-5L, 0xe.940f9cff84e74cp-1L,  0x9.c1e614f33f933ecp-1L,
        0x9.9c426e0fcf8061p-7L,  0x8.94e834d7ae4f657p-7L, 0xd.1d6328d306caafp+6L,  0x9.089989061546c52p-6L,
        0xa.f3196fed4636fc7p-4L, 0xf.1f47b44e9db7bc7p+2L, 0x9.fdb6c3bc4746713p+5L, 0x9.a15ec13bb54951dp-6L,
        0xd.0ec99d9f3a37be1p+7L, 0xd.7c13365425ae4e2p-5L, 0xe.7734831ed25531fp+5L, 0xe.c7e81d939557d69p-2L,
        0xb.b6d7b5aa57e3bf2p-5L, 0x8.a414fc08ddea189p-6L, 0xd.6933536032ca6dbp-5L, 0xc.ce7f2e808f2045p+2L,
        0xa.237fa1333f4d645p-7L, 0xe.4c01b359fe597c9p+8L, 0x8.ba605de5576a62p-3L,  0xa.26fff5a116ee789p+2L,
    };
    mpfr_t multiple, pi;
    mpfr_inits2(128, multiple, pi, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi, MPFR_RNDN);
    for (int k = 1; k * 1.5707963267948966 < 4096; ++k) {
        mpfr_mul_si(multiple, pi, k, MPFR_RNDN);
        mpfr_div_2ui(multiple, multiple, 1, MPFR_RNDN);
        long double near = mpfr_get_ld(multiple, MPFR_RNDN);
        for (int i = 0; i < 2; ++i) near = std::nextafter(near, 0.0L);
        for (int i = 0; i < 5; ++i, near = std::nextafter(near, 8192.0L)) arguments.push_back(near);
    }
    mpfr_clears(multiple, pi, static_cast<mpfr_ptr>(nullptr));

    long mismatches = 0;
    for (const long double magnitude : arguments) {
        for (const long double x : {magnitude, -magnitude}) {
            long double s, c;
            SinCos(x, s, c);
            const Reference r = ReferenceOf(x);
            if (!SameBits(s, r.Sin) || !SameBits(c, r.Cos)) {
                if (++mismatches <= 5) ADD_FAILURE() << std::hexfloat << "x = " << x;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << 2 * arguments.size();
    // Next to k·π/2 the direct path's bound is too coarse: MPFR decided.
    const SinCosCounts counts = Since();
    EXPECT_GT(counts.DirectUndecided, 100u);
    EXPECT_EQ(counts.MpfrCalls, counts.DirectUndecided);
}

// The proof's bound, measured: the direct path's double-double results are
// far inside 2^-98·|v| + 2^-128 of the exact values (MPFR at 256 bits).
TEST(SinCosProof, DirectPathErrorStaysWellInsideItsBound) {
    std::mt19937_64 rng(7);
    mpfr_t mx, exact, approx;
    mpfr_init2(mx, 64);
    mpfr_inits2(256, exact, approx, static_cast<mpfr_ptr>(nullptr));
    double worst = 0;  // error divided by bound
    const long count = LongVerification() ? 1000000 : 50000;
    for (long i = 0; i < count; ++i) {
        const long double x = RandomFullSignificand(rng, -33, 12);
        DoubleDouble dd[2];
        sincos_detail::DirectDoubleDouble(Extended::FromNative(x), dd[0], dd[1]);
        mpfr_set_ld(mx, x, MPFR_RNDN);
        for (int which = 0; which < 2; ++which) {
            if (which == 0) mpfr_sin(exact, mx, MPFR_RNDN);
            else mpfr_cos(exact, mx, MPFR_RNDN);
            mpfr_set_d(approx, dd[which].hi, MPFR_RNDN);
            mpfr_add_d(approx, approx, dd[which].lo, MPFR_RNDN);
            const double value = std::fabs(mpfr_get_d(exact, MPFR_RNDN));
            mpfr_sub(approx, approx, exact, MPFR_RNDN);
            const double error = std::fabs(mpfr_get_d(approx, MPFR_RNDN));
            const double bound = 0x1p-98 * value + 0x1p-128;
            worst = std::max(worst, error / bound);
        }
    }
    mpfr_clear(mx);
    mpfr_clears(exact, approx, static_cast<mpfr_ptr>(nullptr));
    EXPECT_LT(worst, 1.0 / 8) << "largest error / bound over " << count << " arguments";
}

struct RoundingCase {
    const char* name;
    double hi, lo, bound;
    bool decided;
};

TEST(SinCosProof, RoundingTestDecidesOnlyWhatItCan) {
    const double g = 0x1p-63;  // ulp of the extended format for values in [1, 2)
    const RoundingCase cases[] = {
        {"on a representable value", 1.5, 0, 0x1p-90, true},
        {"exactly on a midpoint", 1.5, 0.5 * g, 0x1p-90, false},
        {"a quarter ulp from a midpoint", 1.5, 0.25 * g, 0x1p-90, true},
        {"the bound reaches the midpoint", 1.5, 0.5 * g - 0x1p-90, 0x1p-90, false},
        {"twice the bound from the midpoint", 1.5, 0.5 * g - 0x1p-89, 0x1p-90, true},
        {"below a power of two the grid is finer", 1.0, -0.25 * g, 0x1p-90, false},
        {"just above a power of two", 1.0, 0.25 * g, 0x1p-90, false},
        {"at a power of two", 1.0, 0, 0x1p-90, true},
        {"negative values mirror", -1.5, -0.5 * g, 0x1p-90, false},
        {"a bound of half an ulp decides nothing", 1.5, 0, 0.5 * g, false},
        {"zero", 0, 0, 0x1p-90, false},
        {"NaN", std::nan(""), 0, 0x1p-90, false},
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(sincos_detail::RoundsAlike(c.hi, c.lo, c.bound), c.decided) << c.name;
}

// Consecutive angles of Earth and Jupiter as runs take them: 1-s steps near
// Earth, then 32-s steps, jumps of the clock, new runs with the other
// phases, and times up to the stop marker (angles up to about 2000 rad).
struct Segment {
    const char* name;
    long double start, step;
    long steps;
    bool jupiterOn;
};

class SinCosPairStreamTest : public SinCosCountsFixture,
                             public ::testing::WithParamInterface<SinCosPairStream::Arithmetic> {};
using SinCosPairStreams = SinCosCountsFixture;

TEST_F(SinCosPairStreams, MatchMpfrAlongBothOrbitsInBothArithmetics) {
    // The long verification: over ten million consecutive pairs. Both
    // arithmetics step side by side against one reference per angle.
    const long scale = LongVerification() ? 71 : 1;
    const Segment segments[] = {
        {"near Earth", 0, ShortStep.Native(), 40000 * scale, true},
        {"long steps", 38633, LongStep.Native(), 60000 * scale, true},
        {"clock back to the start", 0, ShortStep.Native(), 2000, false},
        {"new run, long steps", 38600, LongStep.Native(), 40000 * scale, false},
        {"jump ahead", 1.5e9L, LongStep.Native(), 2000 * scale, true},
        {"near the horizon", TimeHorizon.Native() - 32 * 2000, LongStep.Native(), 2100, true},
        {"at the stop marker", StopMarkerTime.Native() - 32 * 1000, LongStep.Native(), 2000, true},
        {"far beyond", 3e11L, LongStep.Native(), 500, true},  // Earth angle near 60,000 rad: MPFR
    };
    struct Lane {
        const char* name;
        SinCosPairStream stream;
        long mismatches = 0;
    };
    Lane lanes[] = {{"AVX+FMA where present", SinCosPairStream(SinCosPairStream::Arithmetic::Fastest)},
                    {"portable", SinCosPairStream(SinCosPairStream::Arithmetic::Portable)}};
    long checked = 0;
    for (const Segment& segment : segments) {
        const LaunchConfiguration launch = LaunchConfigurationFor(segment.jupiterOn);
        long double time = segment.start;
        for (long i = 0; i < segment.steps; ++i, time = segment.step + time) {
            const long double earth = planets_detail::EarthAngle(Extended::FromNative(time), launch.EarthPhase).Native();
            const long double jupiter =
                planets_detail::JupiterAngle(Extended::FromNative(time), launch.JupiterPhase).Native();
            const Reference e = ReferenceOf(earth), j = ReferenceOf(jupiter);
            ++checked;
            for (Lane& lane : lanes) {
                long double out[4];
                At(lane.stream, earth, jupiter, out);
                if (!SameBits(out[0], e.Sin) || !SameBits(out[1], e.Cos) || !SameBits(out[2], j.Sin) ||
                    !SameBits(out[3], j.Cos)) {
                    if (++lane.mismatches <= 5) ADD_FAILURE() << lane.name << ": " << segment.name << ", step " << i;
                }
            }
        }
    }
    for (const Lane& lane : lanes) EXPECT_EQ(lane.mismatches, 0) << lane.name << ": of " << checked << " angle pairs";
    const SinCosCounts counts = Since();
    EXPECT_GT(counts.StreamRefreshes, static_cast<std::uint64_t>(2 * checked / SinCosPairStream::kRefreshInterval));
    EXPECT_GT(counts.StreamNewSteps, 2 * 6u);
    std::printf("%ld angle pairs in each arithmetic; refreshes %llu, new steps %llu, rotations undecided %llu, "
                "direct undecided %llu, MPFR %llu (both arithmetics)\n",
                checked, static_cast<unsigned long long>(counts.StreamRefreshes),
                static_cast<unsigned long long>(counts.StreamNewSteps),
                static_cast<unsigned long long>(counts.StreamUndecided),
                static_cast<unsigned long long>(counts.DirectUndecided),
                static_cast<unsigned long long>(counts.MpfrCalls));
}

// Where the sine passes zero the stream's absolute bound is too coarse for
// the tiny values: the rotation's rounding test fails and the direct path
// (or MPFR) decides.
TEST_P(SinCosPairStreamTest, ZerosOfTheSineGoToTheSlowerPaths) {
    SinCosPairStream stream(GetParam());
    const long double zero = 0xc.90fdaa22168c235p-1L * 64;  // about 32π
    long mismatches = 0;
    for (int i = -3000; i <= 3000; ++i) {
        const long double x = zero + i * 0x1p-40L, y = 1.25L + i * 0x1p-40L;
        long double out[4];
        At(stream, x, y, out);
        const Reference r = ReferenceOf(x);
        if (!SameBits(out[0], r.Sin) || !SameBits(out[1], r.Cos)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(Since().StreamUndecided, 0u);
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, SinCosPairStreamTest,
                         ::testing::Values(SinCosPairStream::Arithmetic::Fastest,
                                           SinCosPairStream::Arithmetic::Portable),
                         [](const auto& info) {
                             return info.param == SinCosPairStream::Arithmetic::Fastest ? "Fastest" : "Portable";
                         });

// Positions of whole batches equal PlanetsAt, also where the start time is
// no double (those times are marked NaN and never match).
TEST(SinCosPairStreamOrbits, EqualPlanetsAt) {
    for (const auto arithmetic : {SinCosPairStream::Arithmetic::Fastest, SinCosPairStream::Arithmetic::Portable}) {
        SinCosPairStream stream(arithmetic);
        const LaunchConfiguration launch = LaunchConfigurationFor(true);
        SinCosPairStream::Orbit orbit[2];
        PlanetOrbits(launch.EarthPhase, launch.JupiterPhase, orbit);
        for (const Extended start : {Extended(38633), Extended(1e9), Extended::Literal(0.5L + 0x1p-60L)}) {
            double times[256], xy[256][4];
            stream.Orbits(orbit, start, LongStep, 256, times, xy);
            Extended time = start;
            for (int i = 0; i < 256; ++i, time = LongStep + time) {
                const PlanetPositions p = PlanetsAt(time, launch.EarthPhase, launch.JupiterPhase);
                EXPECT_TRUE(p.EarthX == xy[i][0] && p.EarthY == xy[i][1] && p.JupiterX == xy[i][2] &&
                            p.JupiterY == xy[i][3])
                    << static_cast<double>(start) << " + " << i;
                if (Extended(static_cast<double>(time)) == time) EXPECT_EQ(Extended(times[i]), time);
                else EXPECT_TRUE(std::isnan(times[i]));
            }
        }
    }
}

// The arithmetic the bits rest on, checked on the library as built: a build
// that contracts products into fused multiply-adds or reorders sums fails.
TEST(FloatingPoint, LibraryAsBuiltRoundsEveryOperationInOrder) {
    EXPECT_TRUE(FloatingPointSelfCheck());
    EXPECT_EQ(CheckFloatingPointEnvironment(), "");
}

struct Setting {
    const char* name;
    std::uint16_t x87;     // control word
    unsigned sseSet;       // MXCSR bits to set
    const char* problem;   // in the message
};

TEST(FloatingPoint, WrongSettingsAreRefusedBeforeAStart) {
    const Setting settings[] = {
        {"53-bit precision", 0x027f, 0, "64-Bit-Mantisse"},
        {"x87 rounding up", 0x0b7f, 0, "rundet nicht zum Nächsten"},
        {"SSE rounding toward zero", 0x037f, 0x6000, "SSE-Einheit rundet nicht"},
        {"SSE flush to zero", 0x037f, 0x8000, "auf null"},
    };
    for (const Setting& setting : settings) {
        const std::uint16_t savedX87 = X87ControlWord();
        const unsigned savedSse = _mm_getcsr();
        SetX87ControlWord(setting.x87);
        _mm_setcsr(savedSse | setting.sseSet);
        const std::string problem = CheckFloatingPointEnvironment();
        bool refused = false;
        try {
            PrepareStart("16260", ',');
        } catch (const SimError& e) {
            refused = e.kind() == FailureKind::Environment;
        }
        _mm_setcsr(savedSse);
        SetX87ControlWord(savedX87);
        EXPECT_NE(problem.find(setting.problem), std::string::npos) << setting.name << ": " << problem;
        EXPECT_TRUE(refused) << setting.name;
    }
}

}  // namespace
}  // namespace raumsonde
