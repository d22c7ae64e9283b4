// A whole 100-year run taken as the window takes it, a sample's steps per
// pass: long (label "slow"), so the quick loop leaves it out. That passes of
// any length give the same flight is the planet feed's tests' business.
#include <gtest/gtest.h>

#include <algorithm>

#include "constants.h"
#include "recording_host.h"
#include "run.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using testing::RecordingHost;

TEST(Run, AutoPauseFiresOnceAndTheRunGoesOnToTheHorizon) {
    SimState s;
    RecordingHost host(s);
    host.quietPasses = SampleInterval;
    host.onEvents = [](RecordingHost& h) {
        // "Weiter" at the next top of the loop, not inside the auto-pause's
        // own event processing (the focus then moves to it).
        if (h.s.Paused && !h.autoPauses.empty() && h.log.back() == "focus Weiter") h.PressContinue();
    };
    RunSimulation(s, host, "16260", true, ',');
    ASSERT_EQ(host.autoPauses.size(), 1u);
    const SimState& at = host.autoPauses[0];
    EXPECT_EQ(at.StepCount, 9400388);
    EXPECT_EQ(at.Time, X(299614761.0L));
    EXPECT_NEAR(static_cast<double>(at.Time / SecondsPerJulianYear), 9.49, 0.005);
    EXPECT_GT(at.SunDistance, AutoPauseDistance);
    // The run ends by itself at most 32 s past the horizon.
    EXPECT_GT(s.Time, TimeHorizon);
    EXPECT_LE(s.Time, TimeHorizon + 32);
    EXPECT_EQ(s.StepCount, 98654926);
    EXPECT_EQ(host.samples.size(), 16442u);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "focus Weiter"), 1);
}

}  // namespace
}  // namespace raumsonde
