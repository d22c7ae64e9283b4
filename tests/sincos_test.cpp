// The correctly rounded sine and cosine against MPFR, path by path and in
// each arithmetic.
#include <gtest/gtest.h>

#include <cstdint>  // before mpfr.h: its functions on uintmax_t
#include <mpfr.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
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
ExtendedBits BitsOfLongDouble(long double x) { return BitsOf(Extended::FromNative(x)); }
long double LongDoubleFromBits(ExtendedBits b) { return FromBits(b).Native(); }
template <void (*sinCos)(Extended, Extended&, Extended&)>
void OnLongDouble(long double x, long double& sine, long double& cosine) {
    Extended s, c;
    sinCos(Extended::FromNative(x), s, c);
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
                now.ExactCalls - before_.ExactCalls, now.ExactRaises - before_.ExactRaises};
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

void ExactOf(long double x, long double& sine, long double& cosine) {
    ExtendedBits s, c;
    SinCosExact(BitsOfLongDouble(x), s, c);
    sine = LongDoubleFromBits(s);
    cosine = LongDoubleFromBits(c);
}

// Every way to the sine and cosine of one argument: the program's own (with
// the x87 on x86-64), the generic arithmetic, and the exact evaluation
// alone.
struct Way {
    const char* name;
    void (*sinCos)(long double, long double&, long double&);
};
constexpr Way kWays[] = {
    {"SinCos", OnLongDouble<SinCos>},
    {"generic", OnLongDouble<sincos_detail::SinCosGeneric>},
    {"exact", ExactOf},
};
constexpr int kWayCount = sizeof kWays / sizeof kWays[0];

// Checks each way against the reference; counts and reports mismatches.
struct WayMismatches {
    long count[kWayCount] = {};
    void Check(long double x) {
        const Reference r = ReferenceOf(x);
        for (int w = 0; w < kWayCount; ++w) {
            long double s, c;
            kWays[w].sinCos(x, s, c);
            if (!SameBits(s, r.Sin) || !SameBits(c, r.Cos)) {
                if (++count[w] <= 5)
                    ADD_FAILURE() << kWays[w].name << std::hexfloat << ": x = " << x << ": " << s << ", " << c;
            }
        }
    }
    void ExpectNone(long of) const {
        for (int w = 0; w < kWayCount; ++w) EXPECT_EQ(count[w], 0) << kWays[w].name << ": of " << of;
    }
};

using SinCosDirect = SinCosCountsFixture;

TEST_F(SinCosDirect, RandomFullSignificandArgumentsMatchMpfr) {
    std::mt19937_64 rng(20261215);
    const long count = LongVerification() ? 1000000 : 100000;
    WayMismatches mismatches;
    std::uint64_t notTiny = 0, beyondReach = 0;
    for (long i = 0; i < count; ++i) {
        // 2^-40 ≤ |x| < 2^14: tiny, direct and beyond the direct path's reach.
        const long double x = RandomFullSignificand(rng, -40, 14);
        mismatches.Check(x);
        notTiny += std::fabs(x) >= 0x1p-33L;
        beyondReach += std::fabs(x) >= 4096;
    }
    mismatches.ExpectNone(count);
    // The exact evaluation ran for the exact way (tiny arguments aside), for
    // arguments of 4096 and more in both other ways, and where the direct
    // path could not decide.
    const SinCosCounts counts = Since();
    EXPECT_GT(beyondReach, static_cast<std::uint64_t>(count / 50));
    EXPECT_EQ(counts.ExactCalls, notTiny + 2 * beyondReach + counts.DirectUndecided);
}

// The exact evaluation reduces any argument, up to the largest finite one.
TEST_F(SinCosDirect, HugeArgumentsMatchMpfr) {
    std::mt19937_64 rng(16383);
    const long count = LongVerification() ? 20000 : 2000;
    WayMismatches mismatches;
    for (long i = 0; i < count; ++i) mismatches.Check(RandomFullSignificand(rng, 12, 16384));
    mismatches.ExpectNone(count);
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
        {"a denormal", -LDBL_MIN / 3, -LDBL_MIN / 3, 1.0L},
        {"infinity", inf, nan, nan},
        {"negative infinity", -inf, nan, nan},
        {"NaN", nan, nan, nan},
    };
    for (const Special& c : cases) {
        long double s, co;
        OnLongDouble<SinCos>(c.x, s, co);
        EXPECT_TRUE(SameBits(s, c.sine)) << c.name;
        EXPECT_TRUE(SameBits(co, c.cosine)) << c.name;
    }
    // The edges of the paths, and huge arguments, against MPFR.
    for (const Way& way : kWays) {
        for (const Special& c : cases) {
            long double s, co;
            way.sinCos(c.x, s, co);
            EXPECT_TRUE(SameBits(s, c.sine) && SameBits(co, c.cosine)) << way.name << ": " << c.name;
        }
    }
    // The edges of the paths, and huge arguments, against MPFR.
    WayMismatches mismatches;
    for (const long double x : {0x1p-33L, -0x1p-33L, std::nextafter(4096.0L, 0.0L), 4096.0L, -4096.0L, 1e300L,
                                LDBL_MAX, -LDBL_MAX, 0x1p63L, 0x1p64L, 0x1p16383L, 1991.0L, 0x1.8p-1L})
        mismatches.Check(x);
    mismatches.ExpectNone(13);
}

// Arguments whose sine or cosine lies within a few millionths of an ulp of
// a rounding midpoint (found by a search over 4 million random arguments
// against MPFR at 256 bits), and the extended values next to k·π/2, whose
// sine or cosine is tiny: the direct path leaves the hardest to the exact
// evaluation.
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

    WayMismatches mismatches;
    for (const long double magnitude : arguments) {
        mismatches.Check(magnitude);
        mismatches.Check(-magnitude);
    }
    mismatches.ExpectNone(2 * static_cast<long>(arguments.size()));
    // Next to k·π/2 the direct path's bound is too coarse, in both
    // arithmetics: the exact evaluation decided, besides its own way.
    const SinCosCounts counts = Since();
    EXPECT_GT(counts.DirectUndecided, 2 * 100u);
    EXPECT_EQ(counts.ExactCalls, counts.DirectUndecided + 2 * arguments.size());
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
        DoubleDouble split, dd[2];
        ASSERT_TRUE(SplitExtended(BitsOfLongDouble(x), split));
        sincos_detail::DirectDoubleDouble(split, dd[0], dd[1]);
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

// hi + lo rounded once, as the x87 adds two doubles widened to extended
// (the tests run under 64-bit precision control, rounding to nearest).
long double X87Sum(double hi, double lo) { return static_cast<long double>(hi) + static_cast<long double>(lo); }

struct SumCase {
    const char* name;
    double hi, lo;
};

TEST(ExtendedBitsRounding, EqualsTheX87SumOfTwoDoubles) {
    // In [1, 2) the extended values lie 2^-63 apart; below 1, 2^-64.
    const SumCase cases[] = {
        {"exact", 1.5, 0x1p-60},
        {"a tie stays at the even neighbour", 1.0, 0x1p-64},
        {"a tie goes up to the even neighbour", 1.0, 0x1.8p-63},
        {"just above a tie", 1.0, 0x1.0000000000001p-64},
        {"just below a tie", 1.0, 0x1.fffffffffffffp-65},
        {"a tie carries into the next binade", 0x1.fffffffffffffp0, 0x1.ffep-53},
        {"below a power of two the grid is finer: a tie", 1.0, -0x1p-65},
        {"below a power of two, not a tie", 1.0, -0x1.8p-65},
        {"cancelling to a few bits", 1.0, -0x1.fffffffffffffp-1},
        {"exact cancellation is +0", 1.5, -1.5},
        {"both zero, negative", -0.0, -0.0},
        {"zeros of both signs", 0.0, -0.0},
        {"zero and a value", 0.0, -0x1.8p-3},
        {"a value and zero", -0x1.8p-3, 0.0},
        {"a subnormal far below", 1.0, 0x1p-1074},
        {"subtracting from far below at a power of two", 1.0, -0x1p-100},
        {"subtracting from far below, not at a power of two", 0x1.0000000000001p0, -0x1p-130},
        {"negative values mirror", -1.0, -0x1.8p-63},
        {"the larger part second", 0x1p-10, -3.0},
        {"the largest doubles", DBL_MAX, DBL_MAX},
        {"the smallest doubles", 0x1p-1074, -0x1p-1073},
        {"two subnormals", 0x1.8p-1060, 0x1p-1070},
    };
    for (const SumCase& c : cases)
        EXPECT_EQ(RoundToExtended(c.hi, c.lo), BitsOfLongDouble(X87Sum(c.hi, c.lo))) << c.name;

    // Sweeps: low parts near the rounding position (ties and their
    // neighbours, in both directions, also below a power of two), at any
    // distance, and any two doubles; high parts of every size, the edges
    // of the usual case's range among them.
    std::mt19937_64 rng(80);
    const long count = LongVerification() ? 4000000 : 400000;
    long mismatches = 0;
    for (long i = 0; i < count; ++i) {
        const int exponent = i % 3 == 0 ? static_cast<int>(rng() % 2046) - 1022 : static_cast<int>(rng() % 200) - 100;
        double hi = std::ldexp(static_cast<double>(rng() >> 12) * 0x1p-52 + 1, exponent);
        if ((rng() & 1) != 0) hi = -hi;
        double lo;
        switch (i % 5) {
            case 0:  // (n + ½) units of the extended grid, and a little more or less
                lo = std::ldexp(static_cast<double>(2 * static_cast<std::int64_t>(rng() % 4096) - 4095), exponent - 64) *
                     (1 + std::ldexp(static_cast<double>(static_cast<int>(rng() % 3) - 1), -52));
                break;
            case 1:  // hi a power of two and the sum below it, where the grid is twice as fine
                hi = std::copysign(std::ldexp(1.0, exponent), hi);
                lo = -std::copysign(std::ldexp(static_cast<double>(2 * (rng() % 4096) + 1), exponent - 66), hi) *
                     (1 + std::ldexp(static_cast<double>(static_cast<int>(rng() % 3) - 1), -52));
                break;
            case 2:  // anywhere below hi
                lo = std::ldexp(static_cast<double>(rng() >> 11), exponent - 53 - static_cast<int>(rng() % 160));
                break;
            case 3:  // near hi: cancellation
                lo = -hi * (1 + std::ldexp(static_cast<double>(static_cast<int>(rng() % 2001) - 1000), -52));
                if (!std::isfinite(lo)) lo = -hi;  // beyond the largest double
                break;
            default: {  // any two finite doubles
                const std::uint64_t bits = rng();
                lo = std::bit_cast<double>(bits);
                if (!std::isfinite(lo)) lo = 1;
            }
        }
        if (i % 5 != 1 && (rng() & 1) != 0) lo = -lo;
        if (!(RoundToExtended(hi, lo) == BitsOfLongDouble(X87Sum(hi, lo)))) {
            if (++mismatches <= 5) ADD_FAILURE() << std::hexfloat << hi << " + " << lo;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << count;
}

struct SplitCase {
    const char* name;
    long double x;
    bool inRange;
};

// The integer split gives what the x87 gives: hi the nearest double (ties to
// even), lo the rest.
TEST(ExtendedBitsSplit, EqualsTheX87Split) {
    const SplitCase cases[] = {
        {"a double", 1.5L, true},
        {"a tie, the head even: down", 1.0L + 0x1p-53L, true},
        {"a tie, the head odd: up", 1.0L + 0x1p-52L + 0x1p-53L, true},
        {"just above a tie", 1.0L + 0x1p-53L + 0x1p-63L, true},
        {"all bits set: up into the next binade", 0x1.fffffffffffffffep0L, true},
        {"negative", -(1.0L + 0x1p-52L + 0x1p-53L), true},
        {"small", 0x1.2345678987654321p-950L, true},
        {"large", 0x1.2345678987654321p1000L, true},
        {"too small", 0x1p-951L, false},
        {"too large", 0x1p1001L, false},
        {"zero", 0.0L, false},
        {"infinite", HUGE_VALL, false},
        {"NaN", std::numeric_limits<long double>::quiet_NaN(), false},
    };
    std::mt19937_64 rng(53);
    std::vector<SplitCase> all(std::begin(cases), std::end(cases));
    for (int i = 0; i < 100000; ++i) all.push_back({"random", RandomFullSignificand(rng, -950, 1001), true});
    for (const SplitCase& c : all) {
        DoubleDouble v{};
        ASSERT_EQ(SplitExtended(BitsOfLongDouble(c.x), v), c.inRange) << c.name;
        if (!c.inRange) continue;
        const double hi = static_cast<double>(c.x);
        const double lo = static_cast<double>(c.x - static_cast<long double>(hi));
        ASSERT_TRUE(v.hi == hi && v.lo == lo) << c.name << std::hexfloat << ": " << c.x;
    }
}

// Extended arguments closest to multiples of π/2, a few per exponent: for
// the convergents q of the continued fraction of α = frac(2^(E−63)·2/π),
// the significands m = j·q in [2^63, 2^64) for the smallest j, where m·α
// lies nearest an integer (at about 1/q, so the reduced argument cancels
// about 64 bits more than usual). The smallest reduced argument found is
// reported in bits.
std::vector<long double> CloseToMultiplesOfHalfPi(const std::vector<int>& exponents, double& smallestLog2) {
    std::vector<long double> arguments;
    smallestLog2 = 0;
    mpfr_t alpha, x, t, best, distance;
    mpfr_inits2(512, x, t, best, distance, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(alpha, 512);
    for (const int e : exponents) {
        mpfr_set_prec(alpha, std::max(e, 0) + 600);
        mpfr_const_pi(alpha, MPFR_RNDN);
        mpfr_ui_div(alpha, 2, alpha, MPFR_RNDN);
        mpfr_mul_2si(alpha, alpha, e - 63, MPFR_RNDN);
        mpfr_frac(alpha, alpha, MPFR_RNDN);
        mpfr_set(x, alpha, MPFR_RNDN);  // 512 bits after the binary point are plenty for q < 2^64
        Uint128 previous = 0, q = 1;
        std::uint64_t bestM = 0;
        mpfr_set_ui(best, 1, MPFR_RNDN);
        for (int step = 0; step < 200 && !mpfr_zero_p(x); ++step) {
            mpfr_ui_div(x, 1, x, MPFR_RNDN);
            mpfr_floor(t, x);
            const Uint128 a = mpfr_get_uj(t, MPFR_RNDN);
            mpfr_sub(x, x, t, MPFR_RNDN);
            if (a > (static_cast<Uint128>(1) << 64)) break;
            const Uint128 next = a * q + previous;
            if (next >> 64 != 0) break;
            previous = q;
            q = next;
            for (Uint128 m = ((static_cast<Uint128>(1) << 63) + q - 1) / q * q, j = 0; j < 3 && (m >> 64) == 0;
                 m += q, ++j) {
                mpfr_mul_ui(distance, alpha, static_cast<unsigned long>(m), MPFR_RNDN);  // 64 bits on Linux
                mpfr_frac(distance, distance, MPFR_RNDN);
                if (mpfr_cmp_d(distance, 0.5) > 0) mpfr_ui_sub(distance, 1, distance, MPFR_RNDN);
                if (mpfr_cmp(distance, best) < 0) {
                    mpfr_set(best, distance, MPFR_RNDN);
                    bestM = static_cast<std::uint64_t>(m);
                }
            }
        }
        // r = distance·π/2 relative to x: about 2^(log2 distance − e).
        const double log2Reduced = std::log2(mpfr_get_d(best, MPFR_RNDN));
        smallestLog2 = std::min(smallestLog2, log2Reduced);
        arguments.push_back(std::ldexp(static_cast<long double>(bestM), e - 63));
    }
    mpfr_clears(alpha, x, t, best, distance, static_cast<mpfr_ptr>(nullptr));
    return arguments;
}

std::vector<int> SampledExponents(int stride) {
    std::vector<int> exponents = {12, 13, 62, 63, 64, 127, 1023, 1024, 16382, 16383};
    for (int e = 14; e < 16383; e += stride) exponents.push_back(e);
    return exponents;
}

using SinCosExactEvaluation = SinCosCountsFixture;

// The hardest reductions: the exact evaluation raises its precision, and
// every way agrees with MPFR.
TEST_F(SinCosExactEvaluation, ArgumentsClosestToMultiplesOfHalfPiMatchMpfr) {
    double smallestLog2;
    const std::vector<long double> arguments =
        CloseToMultiplesOfHalfPi(SampledExponents(LongVerification() ? 17 : 331), smallestLog2);
    WayMismatches mismatches;
    for (const long double x : arguments) {
        mismatches.Check(x);
        mismatches.Check(-x);
    }
    mismatches.ExpectNone(2 * static_cast<long>(arguments.size()));
    EXPECT_LT(smallestLog2, -60) << "reduced arguments this small need more than the first precision";
    EXPECT_GT(Since().ExactRaises, arguments.size());
    std::printf("%zu arguments near multiples of pi/2, the closest 2^%.1f away (in units of pi/2)\n",
                arguments.size(), smallestLog2);
}

// The proof's bound, measured at the first three precisions: the fixed-point
// results lie within half their stated bound (which has a factor 2 of
// margin) of the exact values (MPFR at 300 bits more).
TEST(SinCosExactProof, ErrorStaysWithinTheProvenBound) {
    std::mt19937_64 rng(4096);
    std::vector<long double> arguments;
    const int count = LongVerification() ? 5000 : 1000;
    for (int i = 0; i < count; ++i) arguments.push_back(RandomFullSignificand(rng, -33, 16384));
    double smallestLog2;
    for (const long double x : CloseToMultiplesOfHalfPi(SampledExponents(997), smallestLog2)) arguments.push_back(x);
    for (const int limbs : {2, 4, 8}) {
        mpfr_t mx, exact, approx, part;
        mpfr_init2(mx, 64);
        mpfr_inits2(64 * limbs + 300, exact, approx, part, static_cast<mpfr_ptr>(nullptr));
        double worst = 0;
        for (const long double x : arguments) {
            const sincos_detail::ExactEvaluation e = sincos_detail::EvaluateExactly(BitsOfLongDouble(x), limbs);
            mpfr_set_ld(mx, x, MPFR_RNDN);
            for (int which = 0; which < 2; ++which) {
                const std::vector<std::uint64_t>& limbsOf = which == 0 ? e.Sin : e.Cos;
                mpfr_set_ui(approx, 0, MPFR_RNDN);
                for (std::size_t i = 0; i < limbsOf.size(); ++i) {
                    mpfr_set_uj_2exp(part, limbsOf[i], 64 * (static_cast<long>(i) - limbs), MPFR_RNDN);
                    mpfr_add(approx, approx, part, MPFR_RNDN);  // exact at this precision
                }
                if (which == 0 ? e.SinNegative : e.CosNegative) mpfr_neg(approx, approx, MPFR_RNDN);
                if (which == 0) mpfr_sin(exact, mx, MPFR_RNDN);
                else mpfr_cos(exact, mx, MPFR_RNDN);
                mpfr_sub(approx, approx, exact, MPFR_RNDN);
                mpfr_mul_2si(approx, approx, 64 * limbs, MPFR_RNDN);  // in units
                worst = std::max(worst, std::fabs(mpfr_get_d(approx, MPFR_RNDN)) / static_cast<double>(e.Bound));
            }
        }
        mpfr_clear(mx);
        mpfr_clears(exact, approx, part, static_cast<mpfr_ptr>(nullptr));
        EXPECT_LT(worst, 0.5) << limbs << " limbs: largest error / bound over " << arguments.size() << " arguments";
    }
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

TEST_F(SinCosPairStreams, MatchMpfrAlongBothOrbitsInEveryArithmetic) {
    // The long verification: over ten million consecutive pairs. All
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
        {"far beyond", 3e11L, LongStep.Native(), 500, true},  // Earth angle near 60,000 rad: exact evaluation
    };
    struct Lane {
        const char* name;
        SinCosPairStream stream;
        long mismatches = 0;
    };
    Lane lanes[] = {{"AVX+FMA where present", SinCosPairStream(SinCosPairStream::Arithmetic::Fastest)},
                    {"portable", SinCosPairStream(SinCosPairStream::Arithmetic::Portable)},
                    {"generic", SinCosPairStream(SinCosPairStream::Arithmetic::Generic)}};
    // The exact evaluation on the same angles, on every few pairs: on its
    // own it would take most of the time.
    constexpr long kExactStride = 4;
    long checked = 0, exactChecked = 0, exactMismatches = 0;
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
            if (i % kExactStride == 0) {
                long double out[4];
                ExactOf(earth, out[0], out[1]);
                ExactOf(jupiter, out[2], out[3]);
                ++exactChecked;
                if (!SameBits(out[0], e.Sin) || !SameBits(out[1], e.Cos) || !SameBits(out[2], j.Sin) ||
                    !SameBits(out[3], j.Cos)) {
                    if (++exactMismatches <= 5) ADD_FAILURE() << "exact: " << segment.name << ", step " << i;
                }
            }
        }
    }
    for (const Lane& lane : lanes) EXPECT_EQ(lane.mismatches, 0) << lane.name << ": of " << checked << " angle pairs";
    EXPECT_EQ(exactMismatches, 0) << "exact: of " << exactChecked << " angle pairs";
    const SinCosCounts counts = Since();
    EXPECT_GT(counts.StreamRefreshes, static_cast<std::uint64_t>(3 * checked / SinCosPairStream::kRefreshInterval));
    EXPECT_GT(counts.StreamNewSteps, 3 * 6u);
    std::printf("%ld angle pairs in each arithmetic, %ld by the exact evaluation; refreshes %llu, new steps %llu, "
                "rotations undecided %llu, direct undecided %llu, exact %llu, raised %llu (all arithmetics)\n",
                checked, exactChecked, static_cast<unsigned long long>(counts.StreamRefreshes),
                static_cast<unsigned long long>(counts.StreamNewSteps),
                static_cast<unsigned long long>(counts.StreamUndecided),
                static_cast<unsigned long long>(counts.DirectUndecided),
                static_cast<unsigned long long>(counts.ExactCalls),
                static_cast<unsigned long long>(counts.ExactRaises));
}

// Where the sine passes zero the stream's absolute bound is too coarse for
// the tiny values: the rotation's rounding test fails and the direct path
// (or the exact evaluation) decides.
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

constexpr SinCosPairStream::Arithmetic kArithmetics[] = {SinCosPairStream::Arithmetic::Fastest,
                                                        SinCosPairStream::Arithmetic::Portable,
                                                        SinCosPairStream::Arithmetic::Generic};

INSTANTIATE_TEST_SUITE_P(Arithmetic, SinCosPairStreamTest, ::testing::ValuesIn(kArithmetics),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SinCosPairStream::Arithmetic::Fastest: return "Fastest";
                                 case SinCosPairStream::Arithmetic::Portable: return "Portable";
                                 default: return "Generic";
                             }
                         });

// Positions of whole batches equal PlanetsAt, also where the start time is
// no double (those times are marked NaN and never match).
TEST(SinCosPairStreamOrbits, EqualPlanetsAt) {
    for (const auto arithmetic : kArithmetics) {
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
