// A run taken a pass per call is RunSimulation's run: the same host calls in
// the same order, the same states and samples, the same failures; it only
// hands a due sample's wait back to its host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "recording_host.h"
#include "run.h"

namespace raumsonde {
namespace {

using testing::RecordingHost;
using Pass = SteppedRun::Pass;

// Everything one drive leaves behind, copied out of the host so that two drives can be compared
// field by field. Failure stays empty when no SimError escaped.
struct Outcome {
    SimState State;
    std::vector<SimState> Samples, AutoPauses;
    std::vector<std::string> Log;
    std::vector<int> Sleeps;
    long Pumps = 0, Awaits = 0;
    std::string Failure;
};

// One scenario: a start speed text, whether Jupiter is on, how many passes the host lets go by
// without events, and a hook handed to the host as its onEvents to steer the run.
struct Scenario {
    const char* what;
    const char* speed;
    bool jupiter;
    std::int32_t quietPasses;
    std::function<void(RecordingHost&)> onEvents;
};

// Both drivers start from a fresh state and a fresh host built alike, so any difference in the
// Outcome comes from the driver. A SimError is caught and only its message is kept, so failing
// scenarios compare too.
template <typename Driver>
Outcome Drive(const Scenario& c, Driver drive) {
    Outcome out;
    RecordingHost host(out.State);
    host.quietPasses = c.quietPasses;
    host.onEvents = c.onEvents;
    try {
        drive(out.State, host, c);
    } catch (const SimError& e) {
        out.Failure = e.message();
    }
    // These copies come after the try, so a run that threw still reports what the host recorded up
    // to the failure.
    out.Samples = host.samples;
    out.AutoPauses = host.autoPauses;
    out.Log = host.log;
    out.Sleeps = host.sleeps;
    out.Pumps = host.eventPumps;
    out.Awaits = host.awaits;
    return out;
}

std::vector<Scenario> Scenarios() {
    return {
        {"three samples, then Neu", "16260", true, 6000,
         [](RecordingHost& h) {
             // A sample falls every 6000 steps, so stopping at step 18000 leaves three samples.
             if (h.s.StepCount >= 18000) h.s.Time = StopMarkerTime;
         }},
        {"one pass at a time, paused and continued", "16260", false, 1,
         [pumps = 0](RecordingHost& h) mutable {
             // The pumps == 0 guard keeps this from pausing again after Weiter, because StepCount
             // stays at 6000 while the run is paused.
             if (h.s.StepCount == 6000 && !h.s.Paused && pumps == 0) h.ClickPause();
             if (h.s.Paused && ++pumps == 40) h.PressContinue();
             if (h.s.StepCount == 12000) h.s.Time = StopMarkerTime;
         }},
        {"START during the run takes it over", "16260", true, 6000,
         [presses = 0](RecordingHost& h) mutable {
             // The nested START runs inside the event hook at step 12000. The second branch waits
             // for step 6000 again, which can only come back if the new run starts counting anew.
             if (presses == 0 && h.s.StepCount == 12000) {
                 ++presses;
                 RunSimulation(h.s, h, "13670", false, ',');
             } else if (presses == 1 && h.s.StepCount == 6000) {
                 h.s.Time = StopMarkerTime;
             }
         }},
        {"auto-pause, Weiter, two more samples", "1000000", true, 6000,
         [pumps = 0](RecordingHost& h) mutable {
             // The speed of 1000000 brings on one auto-pause, which is checked below. Weiter comes
             // on the third look at the set pause flag.
             if (h.s.Paused && ++pumps == 3) h.PressContinue();
             if (pumps >= 3 && h.samples.size() >= h.autoPauses.size() + 2 &&
                 h.samples.back().StepCount > h.autoPauses.front().StepCount + 6000)
                 h.s.Time = StopMarkerTime;
         }},
        {"the probe at the Sun's centre", "16260", true, 6000,
         [](RecordingHost& h) {
             // A probe at the Sun's centre with zero distance makes the next step fail with
             // "Ungültige Gleitkommaoperation".
             if (h.s.StepCount == 12000) h.s.ProbeX = h.s.ProbeY = h.s.SunDistance = 0;
         }},
    };
}

TEST(SteppedRun, TakesTheSamePassesAsRunSimulation) {
    for (const Scenario& c : Scenarios()) {
        SCOPED_TRACE(c.what);
        const Outcome whole = Drive(c, [](SimState& s, RecordingHost& host, const Scenario& sc) {
            RunSimulation(s, host, sc.speed, sc.jupiter, ',');
        });
        std::vector<Pass> passes;
        const Outcome stepped = Drive(c, [&passes](SimState& s, RecordingHost& host, const Scenario& sc) {
            // A throw leaves passes without a final Ended, which is why the checks on
            // passes.back() below run only on success.
            SteppedRun run(s, host, PrepareStart(sc.speed, ','), sc.jupiter);
            do passes.push_back(run.Advance());
            while (passes.back() != Pass::Ended);
        });
        EXPECT_TRUE(testing::SameState(whole.State, stepped.State));
        ASSERT_EQ(whole.Samples.size(), stepped.Samples.size());
        for (std::size_t i = 0; i < whole.Samples.size(); ++i)
            EXPECT_TRUE(testing::SameState(whole.Samples[i], stepped.Samples[i])) << "sample " << i;
        ASSERT_EQ(whole.AutoPauses.size(), stepped.AutoPauses.size());
        for (std::size_t i = 0; i < whole.AutoPauses.size(); ++i)
            EXPECT_TRUE(testing::SameState(whole.AutoPauses[i], stepped.AutoPauses[i]));
        EXPECT_EQ(whole.Log, stepped.Log);
        EXPECT_EQ(whole.Sleeps, stepped.Sleeps);
        EXPECT_EQ(whole.Pumps, stepped.Pumps);
        EXPECT_EQ(whole.Awaits, stepped.Awaits);
        EXPECT_EQ(whole.Failure, stepped.Failure);
        // A due sample ends its pass; so does each look at a set pause flag.
        const auto count = [&passes](Pass p) { return std::count(passes.begin(), passes.end(), p); };
        if (stepped.Failure.empty()) {
            EXPECT_EQ(passes.back(), Pass::Ended);
            // The wait of a SampleDue is taken on the following Advance, so each SampleDue pass
            // matches one recorded sleep.
            EXPECT_EQ(count(Pass::SampleDue), static_cast<long>(stepped.Sleeps.size()));
        }
        EXPECT_EQ(count(Pass::Paused), stepped.Awaits);
    }
    // The scenarios reach what they are about.
    const std::vector<Scenario> all = Scenarios();
    // These scenarios are picked by index, so reordering Scenarios() breaks these checks.
    const Outcome autoPaused = Drive(all[3], [](SimState& s, RecordingHost& host, const Scenario& sc) {
        RunSimulation(s, host, sc.speed, sc.jupiter, ',');
    });
    EXPECT_EQ(autoPaused.AutoPauses.size(), 1u);
    EXPECT_GT(autoPaused.Awaits, 0);
    const Outcome failed = Drive(all[4], [](SimState& s, RecordingHost& host, const Scenario& sc) {
        RunSimulation(s, host, sc.speed, sc.jupiter, ',');
    });
    EXPECT_EQ(failed.Failure, "Ungültige Gleitkommaoperation");
}

TEST(SteppedRun, ADueSampleWaitsOutsideTheCall) {
    SimState s;
    RecordingHost host(s);
    host.quietPasses = 4000;
    SteppedRun run(s, host, PrepareStart("16260", ','), true);
    // The constructor has already talked to the host before any Advance.
    EXPECT_EQ(host.log, (std::vector<std::string>{"start, pen 7"}));
    EXPECT_EQ(run.Advance(), Pass::Stepping);  // 4000 quiet passes
    EXPECT_EQ(s.StepCount, 4000);
    EXPECT_EQ(run.Advance(), Pass::SampleDue);  // stops at the sample's step
    EXPECT_EQ(s.StepCount, 6000);
    // The state is reported before the step's time is added: with StepCount at 6000, Time reads
    // 5999.
    EXPECT_EQ(s.Time, 5999);  // as the sample sees it: the step's begin
    EXPECT_TRUE(host.sleeps.empty() && host.samples.empty());
    const long pumps = host.eventPumps;
    // The next call takes the wait (the host's events) and the sample, and
    // goes on from there without another look at the events.
    host.scrollBar = 100;
    EXPECT_EQ(run.Advance(), Pass::Stepping);
    EXPECT_EQ(host.sleeps, std::vector<int>{200});
    ASSERT_EQ(host.samples.size(), 1u);
    EXPECT_EQ(host.samples[0].StepCount, 6000);
    EXPECT_EQ(s.Time, 6000);
    // The wait does not pump events, so the count stays where it was.
    EXPECT_EQ(host.eventPumps, pumps);
}

TEST(SteppedRun, APausedRunTakesNoStepAndAStopEndsIt) {
    SimState s;
    RecordingHost host(s);
    host.quietPasses = 100;
    SteppedRun run(s, host, PrepareStart("16260", ','), true);
    run.Advance();
    host.ClickPause();
    // Each paused Advance takes no step and awaits the host once: five calls give five awaits.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run.Advance(), Pass::Paused);
    EXPECT_EQ(s.StepCount, 100);
    EXPECT_EQ(host.awaits, 5);
    host.onEvents = [](RecordingHost& h) {  // "Neu" while paused
        h.s.Paused = false;
        h.s.Time = StopMarkerTime;
    };
    // Once ended, further calls stay Ended and take no step.
    EXPECT_EQ(run.Advance(), Pass::Ended);
    EXPECT_EQ(run.Advance(), Pass::Ended);
    EXPECT_EQ(s.StepCount, 100);
}

TEST(SteppedRun, AfterAFailureItHasEnded) {
    SimState s;
    RecordingHost host(s);
    host.quietPasses = 6000;
    host.onEvents = [](RecordingHost& h) {
        if (h.s.StepCount == 6000) h.s.ProbeX = h.s.ProbeY = h.s.SunDistance = 0;
    };
    SteppedRun run(s, host, PrepareStart("16260", ','), true);
    EXPECT_EQ(run.Advance(), Pass::SampleDue);
    EXPECT_EQ(run.Advance(), Pass::Stepping);
    // The throw comes on the pass after the sample, when the step meets the zeroed distance.
    EXPECT_THROW(run.Advance(), SimError);
    const std::int32_t count = s.StepCount;
    EXPECT_EQ(run.Advance(), Pass::Ended);
    EXPECT_EQ(s.StepCount, count);
    // The loop is no longer in progress: a START now runs a run of its own.
    RecordingHost other(s);
    other.onEvents = [](RecordingHost& h) {
        if (h.s.StepCount == 10) h.s.Time = StopMarkerTime;
    };
    // A new START, with a new host, runs from step 0 up to step 10, so the failed SteppedRun no
    // longer counts as a run in progress.
    RunSimulation(s, other, "16260", true, ',');
    EXPECT_EQ(s.StepCount, 10);
}

}  // namespace
}  // namespace raumsonde
