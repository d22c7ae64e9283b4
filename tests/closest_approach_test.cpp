// The closest approach to Jupiter that a run keeps for its host, and the
// host's say over computing the planets ahead.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "constants.h"
#include "planet_feed.h"
#include "recording_host.h"
#include "run.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using testing::RecordingHost;

class TrackingHost : public RecordingHost {
public:
    explicit TrackingHost(SimState& s) : RecordingHost(s) {}
    JupiterApproach* ClosestApproach() override { return &approach; }
    bool MayComputeAhead() override { return computeAhead; }
    JupiterApproach approach{-X(1.0L), -X(1.0L)};  // the run must reset it
    bool computeAhead = true;
};

// Past the swing-by of the first preset (about 1.13 years, some 1.15
// million steps); a multiple of the sample interval, where every host sees
// its events.
constexpr std::int32_t kPastSwingBy = 1302000;

auto StopAt(std::int32_t steps) {
    return [steps](RecordingHost& h) {
        if (h.s.StepCount == steps) h.s.Time = StopMarkerTime;
    };
}

// The approach the loop keeps must be what a host sees stepping one pass at
// a time and reading every step's JupiterDistance from the full state, with
// the time that step began; and the same whether the loop stepped alone or
// with the planets computed ahead.
TEST(ClosestApproach, EqualsTheMinimumOverEveryStepsFullState) {
    SimState strict;
    TrackingHost reference(strict);
    JupiterApproach seen;
    Extended stepBegan = 0;
    reference.onEvents = [&](RecordingHost& h) {
        if (h.s.StepCount > 0 && h.s.JupiterDistance < seen.Distance) seen = {h.s.JupiterDistance, stepBegan};
        stepBegan = h.s.Time;
        StopAt(kPastSwingBy)(h);
    };
    RunSimulation(strict, reference, "16260", true, ',');
    ASSERT_EQ(strict.StepCount, kPastSwingBy);
    EXPECT_EQ(reference.approach.Distance, seen.Distance);
    EXPECT_EQ(reference.approach.Time, seen.Time);
    // The swing-by as published: about 2.2e9 m after about 1.13 years.
    EXPECT_NEAR(static_cast<double>(seen.Distance), 2.2e9, 0.1e9);
    EXPECT_NEAR(static_cast<double>(seen.Time / SecondsPerJulianYear), 1.13, 0.01);

    for (const bool computeAhead : {true, false}) {
        SimState s;
        TrackingHost quiet(s);
        quiet.quietPasses = INT32_MAX;
        quiet.computeAhead = computeAhead;
        quiet.onEvents = StopAt(kPastSwingBy);
        RunSimulation(s, quiet, "16260", true, ',');
        EXPECT_TRUE(testing::SameState(s, strict)) << "computeAhead=" << computeAhead;
        EXPECT_EQ(quiet.approach.Distance, seen.Distance) << "computeAhead=" << computeAhead;
        EXPECT_EQ(quiet.approach.Time, seen.Time) << "computeAhead=" << computeAhead;
    }
}

// A START during a run begins a new approach: nothing of the replaced run's
// swing-by is left in it.
TEST(ClosestApproach, ANewStartBeginsAfresh) {
    const auto approachOf = [](bool restart) {
        SimState s;
        TrackingHost host(s);
        host.quietPasses = INT32_MAX;
        bool restarted = !restart;
        host.onEvents = [&restarted](RecordingHost& h) {
            if (!restarted && h.s.StepCount == kPastSwingBy) {
                restarted = true;
                RunSimulation(h.s, h, "13670", false, ',');
            } else if (restarted && h.s.StepCount == 12000) {
                h.s.Time = StopMarkerTime;
            }
        };
        RunSimulation(s, host, restart ? "16260" : "13670", restart, ',');
        return host.approach;
    };
    const JupiterApproach alone = approachOf(false), afterRestart = approachOf(true);
    EXPECT_GT(alone.Distance, X(1e11L));  // far from Jupiter in its first 12000 steps
    EXPECT_EQ(afterRestart.Distance, alone.Distance);
    EXPECT_EQ(afterRestart.Time, alone.Time);
}

// Without steps there is no approach: the record stays infinite.
TEST(ClosestApproach, NoStepNoApproach) {
    SimState s;
    TrackingHost host(s);
    host.onEvents = StopAt(0);
    RunSimulation(s, host, "16260", true, ',');
    EXPECT_EQ(s.StepCount, 0);
    EXPECT_TRUE(IsInf(host.approach.Distance));
}

// A host that says no to computing ahead gets no position from the feed,
// and still the same bits.
TEST(ClosestApproach, AHostCanKeepThePlanetsOnItsOwnThread) {
    const auto run = [](bool computeAhead) {
        SimState s;
        TrackingHost host(s);
        host.quietPasses = INT32_MAX;
        host.computeAhead = computeAhead;
        host.onEvents = StopAt(600000);
        const std::uint64_t before = PlanetFeed::Served();
        RunSimulation(s, host, "16260", true, ',');
        return std::make_pair(s, PlanetFeed::Served() - before);
    };
    const auto [alone, servedAlone] = run(false);
    EXPECT_EQ(servedAlone, 0u);
    const auto [helped, servedHelped] = run(true);
    EXPECT_TRUE(testing::SameState(alone, helped));
}

}  // namespace
}  // namespace raumsonde
