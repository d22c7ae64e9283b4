// Runs that take planet positions computed ahead on a second thread must end
// in exactly the state of the strict host, which steps one pass at a time on
// its own thread, whatever happens to the run's clock in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "constants.h"
#include "errors.h"
#include "extended.h"
#include "planet_feed.h"
#include "planets.h"
#include "recording_host.h"
#include "run.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using testing::RecordingHost;
using testing::SameState;

// The strict host and hosts that step many passes between two event pumps.
constexpr std::int32_t kStrict = 1;
const std::int32_t kQuietHosts[] = {2, 7, 5000, INT32_MAX};

struct Outcome {
    SimState state;
    std::vector<SimState> samples;
    std::string failure;
    std::uint64_t served = 0;  // steps whose positions came from the feed
};

struct Scenario {
    std::string speed = "16260";
    bool jupiterOn = true;
    // Acts at the top of a pass, as a window's handlers would; both hosts
    // pump events after every sample, so an action at a sample's step count
    // is seen by all of them at the same point of the run.
    std::function<void(RecordingHost&)> onEvents;
    std::function<void(RecordingHost&)> onSample;
};

// A sample's short wait gives the producer time to run ahead, as a window's
// sample delay does, so that every run below takes positions from it.
void LetTheProducerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

Outcome RunOn(const Scenario& scenario, std::int32_t quietPasses) {
    Outcome outcome;
    RecordingHost host(outcome.state);
    host.quietPasses = quietPasses;
    host.onEvents = scenario.onEvents;
    host.onSample = [&scenario](RecordingHost& h) {
        LetTheProducerRun();
        if (scenario.onSample) scenario.onSample(h);
    };
    const std::uint64_t servedBefore = PlanetFeed::Served();
    try {
        RunSimulation(outcome.state, host, scenario.speed, scenario.jupiterOn, ',');
    } catch (const SimError& e) {
        outcome.failure = e.message();
    }
    outcome.served = PlanetFeed::Served() - servedBefore;
    outcome.samples = host.samples;
    return outcome;
}

::testing::AssertionResult SameOutcome(const Outcome& strict, const Outcome& quiet) {
    if (strict.failure != quiet.failure) {
        return ::testing::AssertionFailure() << "failure '" << strict.failure << "' vs '" << quiet.failure << "'";
    }
    if (auto same = SameState(strict.state, quiet.state); !same) return same << " of the final state";
    if (strict.samples.size() != quiet.samples.size()) {
        return ::testing::AssertionFailure() << strict.samples.size() << " vs " << quiet.samples.size() << " samples";
    }
    for (std::size_t i = 0; i < strict.samples.size(); ++i) {
        if (auto same = SameState(strict.samples[i], quiet.samples[i]); !same) return same << " of sample " << i;
    }
    return ::testing::AssertionSuccess();
}

// Runs the scenario on the strict host and on each quiet host; each must
// match the strict one, and the strict one must not have used the feed.
void ExpectQuietHostsMatchTheStrictOne(const Scenario& scenario, const std::string& name) {
    const Outcome strict = RunOn(scenario, kStrict);
    EXPECT_EQ(strict.served, 0u) << name << ": the strict host took positions from the feed";
    for (const std::int32_t quietPasses : kQuietHosts) {
        const Outcome quiet = RunOn(scenario, quietPasses);
        EXPECT_TRUE(SameOutcome(strict, quiet)) << name << ", quiet passes " << quietPasses;
        if (quietPasses >= 5000) {
            EXPECT_GT(quiet.served, 0u) << name << ", quiet passes " << quietPasses;
        }
    }
}

auto StopAt(std::int32_t steps) {
    return [steps](RecordingHost& h) {
        if (h.s.StepCount >= steps) h.s.Time = StopMarkerTime;
    };
}

// The steps of preset 1 are 1 s long up to step 38633; a sample at 60000
// falls well inside the long steps.
constexpr std::int32_t kInLongSteps = 60000;

TEST(PlanetFeed, QuietRunsMatchTheStrictHostWhenTheStepSequenceChanges) {
    struct Case {
        const char* name;
        std::function<void(SimState&)> atSample;  // at kInLongSteps
    };
    const Case cases[] = {
        {"1-s steps, then long steps", [](SimState&) {}},
        // A second stretch of 1-s steps, after which the long steps run on
        // other times than the producer's.
        {"back near Earth",
         [](SimState& s) {
             const PlanetPositions at = PlanetsAt(s.Time, s.EarthPhase, LaunchConfigurationFor(true).JupiterPhase);
             s.ProbeX = at.EarthX + X(3e8L);
             s.ProbeY = at.EarthY;
         }},
        {"clock set back off the 32-s sequence", [](SimState& s) { s.Time -= 32 * 1000 + 5; }},
        // Same sequence, but the producer's entries lie far ahead.
        {"clock set back along the sequence", [](SimState& s) { s.Time -= 32 * 80000; }},
        // Same sequence, the producer's entries all behind.
        {"clock moved ahead along the sequence", [](SimState& s) { s.Time += 32 * 50000; }},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        scenario.onEvents = [&c](RecordingHost& h) {
            if (h.s.StepCount == kInLongSteps && !h.s.Paused) c.atSample(h.s);
            StopAt(150000)(h);
        };
        ExpectQuietHostsMatchTheStrictOne(scenario, c.name);
    }
}

// After the change the feed must serve again soon, not leave the rest of
// the run (90000 steps) to the stepping thread.
TEST(PlanetFeed, ServesAgainAfterTheClockJumps) {
    for (const Extended jump : {-X(32.0L) * 80000 - 7, -X(32.0L) * 80000, X(32.0L) * 50000}) {
        std::uint64_t servedAtJump = 0;
        Scenario scenario;
        scenario.onEvents = [&](RecordingHost& h) {
            if (h.s.StepCount == kInLongSteps && servedAtJump == 0) {
                h.s.Time += jump;
                servedAtJump = PlanetFeed::Served();
            }
            StopAt(150000)(h);
        };
        const Outcome quiet = RunOn(scenario, INT32_MAX);
        EXPECT_EQ(quiet.state.StepCount, 150000);
        EXPECT_GT(PlanetFeed::Served() - servedAtJump, 30000u) << static_cast<double>(jump);
    }
}

TEST(PlanetFeed, StartDuringARunMatchesTheStrictHost) {
    struct Case {
        const char* name;
        const char* speed;
        bool jupiterOn;
        bool onFirstClock;  // the host sets the new run to the first run's clock, far from Earth
        bool clockPutBack;  // the host later puts the first run's clock back
    };
    const Case cases[] = {
        {"other launch, then stopped", "13670", false, false, false},
        {"same launch, then stopped", "16260", true, false, false},
        // Exactly the times computed ahead for the first run, with other phases.
        {"other launch on the first run's clock", "13670", false, true, false},
        // The loop then steps on the first run's clock with the new run's
        // phases: a combination nobody computed ahead.
        {"other launch, clock put back later", "13670", false, false, true},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        // START during a run: the new run takes over the loop in progress.
        scenario.onEvents = [&c, phase = 0, firstRunTime = X(0.0L)](RecordingHost& h) mutable {
            if (phase == 0 && h.s.StepCount == kInLongSteps) {
                phase = 1;
                firstRunTime = h.s.Time;
                RunSimulation(h.s, h, c.speed, c.jupiterOn, ',');
                // The new run takes its first step once this handler returns.
                if (c.onFirstClock) {
                    h.s.Time = firstRunTime;
                    h.s.ProbeX *= 10;
                    h.s.ProbeY *= 10;
                }
            } else if (phase == 1 && h.s.StepCount == 90000) {
                if (c.clockPutBack) {
                    h.s.Time = firstRunTime;  // the host moves the clock back
                    phase = 2;
                } else {
                    h.s.Time = StopMarkerTime;  // "Neu" inside the new run
                }
            } else if (phase == 2) {
                StopAt(150000)(h);
            }
        };
        ExpectQuietHostsMatchTheStrictOne(scenario, c.name);
        const Outcome quiet = RunOn(scenario, 5000);
        EXPECT_EQ(quiet.state.StepCount, c.clockPutBack ? 150000 : 90000) << c.name;
    }
}

// A run that fails leaves the feed to the next run, which must neither use
// what was computed for the failed one nor go without the feed.
TEST(PlanetFeed, RunAfterAFailedRunMatchesTheStrictHost) {
    struct Case {
        const char* name;
        Scenario failing;
        const char* failure;
    };
    Scenario probeIntoTheSun;
    probeIntoTheSun.onEvents = [](RecordingHost& h) {
        if (h.s.StepCount == kInLongSteps) h.s.ProbeX = h.s.ProbeY = h.s.SunDistance = 0;
    };
    // Long steps from step 2 on; the speed readout fails at the first sample.
    Scenario absurdLaunch;
    absurdLaunch.speed = "1e19";
    absurdLaunch.onEvents = [](RecordingHost& h) {
        // The auto-pause comes at the first step; "Weiter" at the next pass.
        if (h.s.Paused && h.log.back() == "focus Weiter") h.PressContinue();
    };
    absurdLaunch.onSample = [](RecordingHost& h) {
        if (!(h.s.ProbeSpeed < X(0x1p63L))) throw SimError(FailureKind::InvalidOperation);
    };
    const Case cases[] = {
        {"probe into the Sun", probeIntoTheSun, "Ungültige Gleitkommaoperation"},
        {"absurd launch", absurdLaunch, "Ungültige Gleitkommaoperation"},
    };
    Scenario normal;
    normal.onEvents = StopAt(90000);
    const Outcome strictNormal = RunOn(normal, kStrict);
    for (const Case& c : cases) {
        const Outcome strictFailed = RunOn(c.failing, kStrict);
        ASSERT_EQ(strictFailed.failure, c.failure) << c.name;
        for (const std::int32_t quietPasses : kQuietHosts) {
            EXPECT_TRUE(SameOutcome(strictFailed, RunOn(c.failing, quietPasses))) << c.name << ", " << quietPasses;
            const Outcome after = RunOn(normal, quietPasses);
            EXPECT_TRUE(SameOutcome(strictNormal, after)) << c.name << ", " << quietPasses;
            if (quietPasses >= 5000) {
                EXPECT_GT(after.served, 0u) << c.name << ", " << quietPasses;
            }
        }
    }
}

std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Runs that end soon after the long steps begin: the producer is started,
// then dropped while it wakes, works or parks, over and over.
TEST(PlanetFeed, ManyShortRunsInARow) {
    struct Length {
        std::int32_t steps;
        Outcome strict;
    };
    std::vector<Length> lengths;
    for (const std::int32_t steps : {38634, 38700, 39500, 42000}) {
        Scenario scenario;
        scenario.onEvents = StopAt(steps);
        lengths.push_back({steps, RunOn(scenario, kStrict)});
    }
    Scenario warmUp;
    warmUp.onEvents = StopAt(kInLongSteps);
    RunOn(warmUp, INT32_MAX);  // the producer exists from here on
    const std::size_t threads = ThreadCount();
    for (int round = 0; round < 25; ++round) {
        for (const Length& length : lengths) {
            const std::int32_t quietPasses = round % 2 == 0 ? 3 + round % 5 : INT32_MAX;
            Scenario scenario;
            scenario.onEvents = [&length, quietPasses](RecordingHost& h) {
                // No further than the stop, as a headless host with a step limit.
                h.quietPasses = std::max(1, std::min(quietPasses, length.steps - h.s.StepCount));
                StopAt(length.steps)(h);
            };
            const Outcome quiet = RunOn(scenario, quietPasses);
            ASSERT_TRUE(SameOutcome(length.strict, quiet)) << length.steps << " steps, round " << round;
            ASSERT_EQ(quiet.state.StepCount, length.steps);
        }
    }
    EXPECT_EQ(ThreadCount(), threads);
}

// Two threads stepping at once share one feed: whichever does not hold it
// computes for itself, and neither may take the other's positions.
TEST(PlanetFeed, TwoThreadsSteppingAtOnce) {
    Scenario first, second;
    first.onEvents = StopAt(120000);
    second.speed = "13670";
    second.jupiterOn = false;
    second.onEvents = StopAt(120000);
    const Outcome strictFirst = RunOn(first, kStrict), strictSecond = RunOn(second, kStrict);
    Outcome quietFirst, quietSecond;
    std::thread other([&] { quietSecond = RunOn(second, INT32_MAX); });
    quietFirst = RunOn(first, INT32_MAX);
    other.join();
    EXPECT_TRUE(SameOutcome(strictFirst, quietFirst));
    EXPECT_TRUE(SameOutcome(strictSecond, quietSecond));
}

}  // namespace
}  // namespace raumsonde
