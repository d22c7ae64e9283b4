#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <stdexcept>
#include <tuple>

#include "constants.h"
#include "errors.h"
#include "planets.h"
#include "readouts.h"
#include "recording_host.h"
#include "run.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using testing::RecordingHost;

// Stops the run (as "Neu" would) once the step count reaches `steps`.
auto StopAfter(std::int32_t steps) {
    return [steps](RecordingHost& h) {
        if (h.s.StepCount >= steps) h.s.Time = StopMarkerTime;
    };
}

TEST(Start, PresetStartSpeeds) {
    struct Case {
        const char* text;
        double startSpeed;
    };
    const Case cases[] = {
        {"16260", 46045.968148463275}, {"16132", 45917.968148463275}, {"15661", 45446.968148463275},
        {"13670", 43455.968148463275}, {"0", 29785.968148463275},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareStart(c.text, ',').StartSpeed, c.startSpeed) << c.text;
    EXPECT_EQ(PrepareStart("16260", ',').PenRow, 7);
}

TEST(Start, DeparturePointsAndStartState) {
    struct Case {
        bool jupiterOn;
        const char *x, *y;
        double jupiterMass;
    };
    const Case cases[] = {
        {true, "149508610233.57", "5228338212.216", 1.889e27},
        {false, "147325958674.37", "25985033290.575", 0.0},
    };
    for (const Case& c : cases) {
        SimState s;
        s.StepCount = 77;
        RecordingHost host(s);
        host.onEvents = [](RecordingHost& h) { h.s.Time = StopMarkerTime; };  // stop before the first step
        RunSimulation(s, host, "16260", c.jupiterOn, ',');
        char x[40], y[40];
        std::snprintf(x, sizeof x, "%.2Lf", s.ProbeX.Native());
        std::snprintf(y, sizeof y, "%.3Lf", s.ProbeY.Native());
        EXPECT_STREQ(x, c.x);
        EXPECT_EQ(std::string(y).substr(0, std::strlen(c.y)), c.y);
        EXPECT_EQ(s.SunDistance, X(1.496e11L));  // not the departure point's distance
        EXPECT_EQ(s.StepCount, 0);
        EXPECT_EQ(s.TimeStep, X(1.0L));
        EXPECT_EQ(s.JupiterMass, c.jupiterMass);
        EXPECT_FALSE(s.Paused);
        const std::vector<std::string> expectedLog = {"start, pen 7"};
        EXPECT_EQ(host.log, expectedLog);
    }
}

TEST(Run, StateAfterStepOne) {
    SimState s;
    RecordingHost host(s);
    host.onEvents = StopAfter(1);
    RunSimulation(s, host, "16260", true, ',');
    ASSERT_EQ(s.StepCount, 1);
    // Bits of the correctly rounded sine and cosine, cross-checked against a
    // separate implementation (FSIN and FCOS agree on these angles); the
    // decimals are the published figures.
    EXPECT_EQ(s.ProbeX, X(0x8.b3da149cb5aafb4p+34L));      // ≈ 149508608626.84
    EXPECT_EQ(s.ProbeY, X(0x9.bd167ef686e2566p+29L));      // ≈ 5228384222.816
    EXPECT_EQ(s.ProbeVX, -X(0xc.8d7685c355a474p+7L));      // ≈ −1606.7315
    EXPECT_EQ(s.ProbeVY, X(0xb.3ba9997956eba82p+12L));     // ≈ 46010.59997
    EXPECT_EQ(s.SunDistance, X(0x8.b536b62e0d36c9ep+34L)); // ≈ 149600000184.21
    EXPECT_NEAR(static_cast<double>(s.ProbeX), 149508608626.84, 0.005);
    EXPECT_NEAR(static_cast<double>(s.ProbeVX), -1606.7315, 0.00005);
    EXPECT_NEAR(static_cast<double>(s.SunDistance), 149600000184.21, 0.005);
    EXPECT_EQ(s.TimeStep, X(1.0L));
    EXPECT_EQ(s.Time, StopMarkerTime);
}

// A field's exact value as printf's %La writes an 80-bit number
// ("0x8.b3da149cb5aafb4p+34"), read from the ten bytes of its bits (64-bit
// significand, then sign and exponent), so that it holds whatever type
// carries them.
std::string HexOfBits(bool negative, int exponent, std::uint64_t significand) {
    if (significand == 0) return negative ? "-0x0p+0" : "0x0p+0";
    while ((significand >> 63) == 0) {
        significand <<= 1;
        --exponent;
    }
    char fraction[17];
    std::snprintf(fraction, sizeof fraction, "%015llx",
                  static_cast<unsigned long long>(significand & ((std::uint64_t{1} << 60) - 1)));
    std::string digits = fraction;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    char text[48];
    std::snprintf(text, sizeof text, "%s0x%x%s%sp%+d", negative ? "-" : "", static_cast<unsigned>(significand >> 60),
                  digits.empty() ? "" : ".", digits.c_str(), exponent + 60);
    return text;
}

template <typename Extended>
std::string ExtendedHex(const Extended& value) {
    static_assert(sizeof(Extended) >= 10, "an 80-bit value");
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    return HexOfBits((signExponent & 0x8000) != 0, (signExponent & 0x7fff) - 16383 - 63, significand);
}

std::string DoubleHex(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t significand = exponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    return HexOfBits((bits >> 63) != 0, (exponent == 0 ? 1 : exponent) - 1023 - 52, significand);
}

TEST(Run, HexOfTheBitsIsWhatPrintfWrites) {
    for (const long double x : {1.0L, -0x8.b3da149cb5aafb4p+34L, 0x8p-3L, 0xf.f9d81d933270c2fp-6L, 0.0L}) {
        char expected[48];
        std::snprintf(expected, sizeof expected, "%La", x);
        EXPECT_EQ(ExtendedHex(x), expected);
    }
    EXPECT_EQ(DoubleHex(0x1.16d6c2p+37), ExtendedHex(static_cast<long double>(0x1.16d6c2p+37)));
    EXPECT_EQ(DoubleHex(-0x1.0c152382d7366p+2), "-0x8.60a91c16b9b3p-1");
}

// Every field of the first step of preset 1, exact. The values come from
// tools/step_one_values.py, which derives them without the program: exact
// rational arithmetic, each operation of the step (and of the start before
// it) rounded once to 64 bits as the x87 rounds, the sines and cosines of the
// phases from their series. They satisfy the step's formulas: for instance
// AccelX is (SunAccelX + EarthAccelX) + JupiterAccelX, each sum rounded, and
// summed in another order it ends ...c30 instead of ...c2f. Sine and cosine
// are correctly rounded and the operation order is fixed, so every x86-64
// processor gives these bits.
TEST(Run, EveryFieldOfStepOneIsExact) {
    SimState s;
    RecordingHost host(s);
    host.onEvents = StopAfter(1);
    RunSimulation(s, host, "16260", true, ',');
    ASSERT_EQ(s.StepCount, 1);
    const std::pair<std::string, std::string> fields[] = {
        {"AccelX", ExtendedHex(s.AccelX)},
        {"AccelY", ExtendedHex(s.AccelY)},
        {"EarthAccelX", ExtendedHex(s.EarthAccelX)},
        {"SunAccelX", ExtendedHex(s.SunAccelX)},
        {"EarthAccelY", ExtendedHex(s.EarthAccelY)},
        {"SunAccelY", ExtendedHex(s.SunAccelY)},
        {"ProbeVX", ExtendedHex(s.ProbeVX)},
        {"ProbeVY", ExtendedHex(s.ProbeVY)},
        {"ProbeSpeed", ExtendedHex(s.ProbeSpeed)},
        {"ProbeX", ExtendedHex(s.ProbeX)},
        {"ProbeY", ExtendedHex(s.ProbeY)},
        {"SunDistance", ExtendedHex(s.SunDistance)},
        {"TimeStep", ExtendedHex(s.TimeStep)},
        {"EarthDistance", ExtendedHex(s.EarthDistance)},
        {"JupiterAccelX", ExtendedHex(s.JupiterAccelX)},
        {"JupiterAccelY", ExtendedHex(s.JupiterAccelY)},
        {"JupiterDistance", ExtendedHex(s.JupiterDistance)},
        {"EarthX", DoubleHex(s.EarthX)},
        {"EarthY", DoubleHex(s.EarthY)},
        {"JupiterX", DoubleHex(s.JupiterX)},
        {"JupiterY", DoubleHex(s.JupiterY)},
    };
    const std::map<std::string, std::string> expected = {
        {"AccelX", "0xf.f9d81d933270c2fp-6"},
        {"AccelY", "-0xe.a2edac5f9566a1p-1"},
        {"EarthAccelX", "0x8.2d78824e313da56p-5"},
        {"SunAccelX", "-0xc.2315c4d2d2012f6p-11"},
        {"EarthAccelY", "-0xe.a2d288657237df7p-1"},
        {"SunAccelY", "-0xd.94f796a2e805f5dp-16"},
        {"ProbeVX", "-0xc.8d7685c355a474p+7"},
        {"ProbeVY", "0xb.3ba9997956eba82p+12"},
        {"ProbeSpeed", "0xb.3d6a54af8766b7bp+12"},
        {"ProbeX", "0x8.b3da149cb5aafb4p+34"},
        {"ProbeY", "0x9.bd167ef686e2566p+29"},
        {"SunDistance", "0x8.b536b62e0d36c9ep+34"},
        {"TimeStep", "0x8p-3"},
        {"EarthDistance", "0xe.128a000000f1566p+19"},
        {"JupiterAccelX", "-0xe.38a65e9f936286bp-28"},
        {"JupiterAccelY", "0xb.ea142e1cf1e70cdp-26"},
        {"JupiterDistance", "0xc.00ff0253e45b1b2p+36"},
        {"EarthX", "0x8.b3db11a283a18p+34"},
        {"EarthY", "0x9.b98ccb158d9cp+29"},
        {"JupiterX", "-0xa.0dfea062a9218p+33"},
        {"JupiterY", "0xb.94297f8e170f8p+36"},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(value, expected.at(name)) << name;
}

TEST(Run, StepLengthSwitchAndFirstSample) {
    SimState s;
    RecordingHost host(s);
    Extended firstLongStepTime = -1;
    std::int32_t firstLongStep = -1;
    Extended earthDistance = 0;
    host.onEvents = [&](RecordingHost& h) {
        if (firstLongStep < 0 && h.s.TimeStep == LongStep) {
            firstLongStep = h.s.StepCount;
            firstLongStepTime = h.s.Time - LongStep;  // the time at which that step began
            earthDistance = h.s.EarthDistance;
        }
        if (h.s.StepCount >= 40000) h.s.Time = StopMarkerTime;
    };
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(firstLongStep, 38634);
    EXPECT_EQ(firstLongStepTime, X(38633.0L));
    EXPECT_NEAR(static_cast<double>(earthDistance), 500004193.0, 1.0);
    ASSERT_GE(host.samples.size(), 1u);
    const SimState& first = host.samples[0];
    EXPECT_EQ(first.StepCount, 6000);
    EXPECT_EQ(first.Time, X(5999.0L));  // the step's own length is added after the sample
    EXPECT_EQ(Round64(first.ProbeSpeed), 42643);
    EXPECT_EQ(host.samples.size(), 6u);
    EXPECT_EQ(host.sleeps, std::vector<int>(6, 0));
}

TEST(Run, SampleDelayFollowsTheScrollBar) {
    SimState s;
    RecordingHost host(s);
    host.scrollBar = 0;
    host.onEvents = StopAfter(18000);
    host.onSample = [](RecordingHost& h) { h.scrollBar = 120; };
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(host.sleeps, (std::vector<int>{300, 180, 180}));
}

TEST(Run, PauseHoldsEverythingAndContinueResumes) {
    SimState s;
    RecordingHost host(s);
    int pausedPumps = 0;
    std::int32_t stepsAtPause = 0;
    Extended timeAtPause = 0;
    host.onEvents = [&](RecordingHost& h) {
        if (h.s.StepCount == 100 && !h.s.Paused && pausedPumps == 0) {
            h.ClickPause();
            stepsAtPause = h.s.StepCount;
            timeAtPause = h.s.Time;
        }
        if (h.s.Paused) {
            EXPECT_EQ(h.s.StepCount, stepsAtPause);
            EXPECT_EQ(h.s.Time, timeAtPause);
            if (++pausedPumps == 1000) h.PressContinue();
        }
        if (h.s.StepCount >= 200) h.s.Time = StopMarkerTime;
    };
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(pausedPumps, 1000);
    EXPECT_EQ(s.StepCount, 200);
}

TEST(Run, StopMarkerEndsWithoutAFurtherStepEvenWhilePaused) {
    SimState s;
    RecordingHost host(s);
    host.onEvents = [](RecordingHost& h) {
        if (h.s.StepCount == 6000 && !h.s.Paused) h.ClickPause();
        else if (h.s.Paused) {  // "Neu" while paused: clears the pause, writes the marker
            h.s.Paused = false;
            h.s.Time = StopMarkerTime;
        }
    };
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(s.StepCount, 6000);
    EXPECT_EQ(s.Time, StopMarkerTime);
    EXPECT_EQ(host.samples.size(), 1u);
}

TEST(Run, ProbeAtABodysCentreIsAnInvalidOperation) {
    enum class Body { Sun, Earth, Jupiter, JupiterWithoutMass };
    for (const Body body : {Body::Sun, Body::Earth, Body::Jupiter, Body::JupiterWithoutMass}) {
        SimState s;
        RecordingHost host(s);
        host.onEvents = [body](RecordingHost& h) {
            if (h.s.StepCount != 10) return;
            // Put the probe where the body will be at the next step.
            const Extended t = h.s.Time;
            if (body == Body::Sun) {
                h.s.ProbeX = h.s.ProbeY = h.s.SunDistance = 0;
                return;
            }
            if (body == Body::Earth) {
                const LaunchConfiguration on = LaunchConfigurationFor(true);
                const PlanetPositions at = PlanetsAt(t, on.EarthPhase, on.JupiterPhase);
                h.s.ProbeX = at.EarthX;
                h.s.ProbeY = at.EarthY;
            } else {
                const LaunchConfiguration cfg = LaunchConfigurationFor(body == Body::Jupiter);
                const PlanetPositions at = PlanetsAt(t, cfg.EarthPhase, cfg.JupiterPhase);
                h.s.ProbeX = at.JupiterX;
                h.s.ProbeY = at.JupiterY;
            }
        };
        try {
            RunSimulation(s, host, "16260", body != Body::JupiterWithoutMass, ',');
            ADD_FAILURE() << "no failure for body " << static_cast<int>(body);
        } catch (const SimError& e) {
            EXPECT_STREQ(e.what(), "Ungültige Gleitkommaoperation");
            EXPECT_EQ(s.StepCount, 11);
        }
    }
}

TEST(Run, StepCountWrapsAndSamplesFollowTheSignedRemainder) {
    SimState s;
    RecordingHost host(s);
    bool wrapped = false;
    host.onEvents = [&](RecordingHost& h) {
        if (!wrapped && h.s.StepCount == 1) {
            h.s.StepCount = 2147483647 - 2;
            wrapped = true;
        }
        if (h.s.StepCount == -2147483648 + 12000) h.s.Time = StopMarkerTime;
    };
    RunSimulation(s, host, "16260", true, ',');
    // −2147483648 = −357913 × 6000 − 5648: after the wrap the signed remainder
    // is 0 first at −2147478000, 5648 steps on, then every 6000 steps.
    ASSERT_EQ(host.samples.size(), 2u);
    EXPECT_EQ(host.samples[0].StepCount, -2147478000);
    EXPECT_EQ(host.samples[1].StepCount, -2147472000);
}

TEST(Run, NestedStartEndsTheInterruptedRunWithoutAFurtherStep) {
    SimState s;
    RecordingHost host(s);
    int nestedRuns = 0;
    std::int32_t outerStepsBeforeNesting = -1;
    host.onEvents = [&](RecordingHost& h) {
        if (nestedRuns == 0 && h.s.StepCount == 500) {
            ++nestedRuns;
            outerStepsBeforeNesting = h.s.StepCount;
            RunSimulation(h.s, h, "13670", false, ',');  // START pressed during the run
        } else if (nestedRuns == 1 && h.s.StepCount == 300) {
            h.s.Time = StopMarkerTime;  // "Neu" inside the nested run
        }
    };
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(outerStepsBeforeNesting, 500);
    EXPECT_EQ(s.StepCount, 300);  // the outer run took no step after the nested one
    EXPECT_EQ(s.StartSpeed, 43455.968148463275);
}

// However often START is pressed during a run, the runs do not pile up on
// the call stack: each takes over the loop in progress, and the last one
// runs as if started alone.
TEST(Run, RepeatedStartsTakeOverTheLoopWithoutNesting) {
    SimState s;
    RecordingHost host(s);
    int presses = 0, depth = 0, deepest = 0;
    host.onEvents = [&](RecordingHost& h) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (presses < 10000) {
            ++presses;
            RunSimulation(h.s, h, presses % 2 ? "13670" : "16260", presses % 2 == 0, ',');
        } else if (h.s.StepCount == 7000) {
            h.s.Time = StopMarkerTime;
        }
        --depth;
    };
    RunSimulation(s, host, "16132", false, ',');
    EXPECT_EQ(presses, 10000);
    EXPECT_EQ(deepest, 1);
    // The last START (16260 with Jupiter) alone, stopped at the same step.
    SimState alone;
    RecordingHost aloneHost(alone);
    aloneHost.onEvents = [](RecordingHost& h) {
        if (h.s.StepCount == 7000) h.s.Time = StopMarkerTime;
    };
    RunSimulation(alone, aloneHost, "16260", true, ',');
    EXPECT_TRUE(raumsonde::testing::SameState(s, alone));
    ASSERT_EQ(aloneHost.samples.size(), 1u);
    EXPECT_EQ(host.samples.size(), 1u);  // no sample of the replaced runs: none reached step 6000
}

// A START that fails changes nothing: not the state of the run in progress,
// not the buttons, not the velocity chart's pen.
TEST(Start, FailedStartChangesNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"abc", "'abc' ist kein gültiger Gleitkommawert"},
        {"", "'' ist kein gültiger Gleitkommawert"},
        {"1e400", "Gleitkommaüberlauf"},
        {"-1e400", "Gleitkommaüberlauf"},
        {"1e21", "Ungültige Gleitkommaoperation"},  // the pen row does not fit 64 bits
    };
    for (const Case& c : cases) {
        SimState s;
        RecordingHost host(s);
        SimState before;
        std::size_t logBefore = 0;
        bool tried = false;
        host.onEvents = [&](RecordingHost& h) {
            if (h.s.StepCount == 7000 && !tried) {
                tried = true;
                before = h.s;
                logBefore = h.log.size();
                try {
                    RunSimulation(h.s, h, c.text, false, ',');
                    ADD_FAILURE() << "accepted " << c.text;
                } catch (const SimError& e) {
                    EXPECT_EQ(e.message(), c.message);
                }
                EXPECT_TRUE(testing::SameState(before, h.s)) << c.text;
                EXPECT_EQ(h.log.size(), logBefore) << c.text;
            }
            if (h.s.StepCount == 7010) h.s.Time = StopMarkerTime;
        };
        RunSimulation(s, host, "16260", true, ',');
        EXPECT_TRUE(tried);
        // The interrupted run went on with its own clock, not from zero.
        EXPECT_EQ(s.StepCount, 7010);
        EXPECT_GT(before.Time, X(6000.0L));
    }
}

TEST(Run, AbsurdLaunchFailsAtItsFirstSample) {
    SimState s;
    // The host makes the readout texts with the real formatter, as both
    // programs do; a speed beyond 2^63 m/s cannot be shown as a whole number.
    struct ShowingHost : RecordingHost {
        using RecordingHost::RecordingHost;
        void Sample(const SimState& st) override {
            ++sampled;
            texts.push_back(MakeReadouts(st, ','));
            RecordingHost::Sample(st);
        }
        int sampled = 0;
        std::vector<ReadoutTexts> texts;
    } host(s);
    host.onEvents = [](RecordingHost& h) {
        // The auto-pause comes at the first step; "Weiter" at the next pass.
        if (h.s.Paused && h.log.back() == "focus Weiter") h.PressContinue();
    };
    bool readoutsFailed = false;
    try {
        RunSimulation(s, host, "1e19", true, ',');
    } catch (const SimError& e) {
        readoutsFailed = true;
        EXPECT_STREQ(e.what(), "Ungültige Gleitkommaoperation");
    }
    EXPECT_TRUE(readoutsFailed);
    EXPECT_EQ(s.StepCount, 6000);
    EXPECT_EQ(host.sampled, 1);  // the first sample was reached
    EXPECT_TRUE(host.texts.empty());
    EXPECT_TRUE(host.samples.empty());
}

TEST(Run, WithoutJupiterItsPullIsExactlyZero) {
    SimState s;
    RecordingHost host(s);
    bool allZero = true;
    host.onEvents = [&](RecordingHost& h) {
        if (h.s.StepCount > 0) allZero = allZero && h.s.JupiterAccelX == 0 && h.s.JupiterAccelY == 0;
        if (h.s.StepCount >= 50000) h.s.Time = StopMarkerTime;
    };
    RunSimulation(s, host, "16260", false, ',');
    EXPECT_TRUE(allZero);
}

}  // namespace
}  // namespace raumsonde

namespace raumsonde {
namespace {

// Steps taken between two event pumps must leave every field exactly as
// stepping one pass at a time does, samples and failures included.
TEST(Run, QuietPassesGiveTheSameStateAsOnePassAtATime) {
    auto runWith = [](std::int32_t quietPasses, bool putProbeAtSun) {
        SimState s;
        RecordingHost host(s);
        host.quietPasses = quietPasses;
        host.onEvents = [putProbeAtSun](RecordingHost& h) {
            // Both act at a sample, where every host gets its events.
            if (putProbeAtSun && h.s.StepCount == 12000) h.s.ProbeX = h.s.ProbeY = h.s.SunDistance = 0;
            if (h.s.StepCount == 48000) h.s.Time = StopMarkerTime;
        };
        std::string failure;
        try {
            RunSimulation(s, host, "16260", true, ',');
        } catch (const SimError& e) {
            failure = e.message();
        }
        return std::make_tuple(s, host.samples, failure);
    };
    for (const bool failing : {false, true}) {
        const auto [strict, strictSamples, strictFailure] = runWith(1, failing);
        const auto [quiet, quietSamples, quietFailure] = runWith(5000, failing);
        EXPECT_TRUE(testing::SameState(strict, quiet)) << "failing=" << failing;
        ASSERT_EQ(strictSamples.size(), quietSamples.size());
        for (std::size_t i = 0; i < strictSamples.size(); ++i) {
            EXPECT_TRUE(testing::SameState(strictSamples[i], quietSamples[i])) << i;
        }
        EXPECT_EQ(strictFailure, quietFailure);
        EXPECT_EQ(quiet.StepCount, failing ? 12001 : 48000);
        if (failing) {
            EXPECT_EQ(quietFailure, "Ungültige Gleitkommaoperation");
        }
    }
}

}  // namespace
}  // namespace raumsonde
