#include "run.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "constants.h"
#include "extended.h"
#include "planet_feed.h"
#include "planets.h"
#include "sincos.h"
#include "start_speed.h"
#include "step.h"

// The planets' kernel takes and returns vectors by value; it is always
// inlined, so no call between differently built functions passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raumsonde {

using namespace stepping;

LaunchConfiguration LaunchConfigurationFor(bool jupiterOn) {
    if (jupiterOn) return {JupiterMassOn, EarthPhaseJupiterOn, JupiterPhaseJupiterOn};
    return {0.0, EarthPhaseJupiterOff, JupiterPhaseJupiterOff};
}

StartValues PrepareStart(Extended typedSpeed) {
    // The bits of every run rest on these settings; a host (or a library it
    // loaded) may have changed them since the program started.
    if (std::string problem = CheckFloatingPointEnvironment(); !problem.empty())
        throw SimError::Environment(std::move(problem));
    const double startSpeed = StoreDouble(((typedSpeed + EarthOrbitalSpeed) + LaunchBoost) - LaunchLoss);
    const Extended penOffset = VelocitySpeedScale * Extended(startSpeed);
    const std::int32_t penRow = Low32Minus(VelocityZeroSpeedRow, Round64(penOffset));
    return {startSpeed, penRow};
}

StartValues PrepareStart(std::string_view speedText, char decimalSeparator) {
    return PrepareStart(ReadStartSpeed(speedText, decimalSeparator));
}

namespace {

std::int32_t Increment(std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

}  // namespace

void Step(SimState& s, double jupiterPhase) {
    const Carried in = CarriedOf(s);
    s.StepCount = Increment(s.StepCount);
    Carried out;
    Extended timeStep;
    StepFrom<true>(in, PlanetsAt(in.Time, s.EarthPhase, jupiterPhase), out, timeStep, s.JupiterMass, &s);
}

namespace {

void StartSequence(SimState& s, RunHost& host, const StartValues& start, const LaunchConfiguration& launch,
                   JupiterApproach* approach) {
    if (approach != nullptr) *approach = JupiterApproach{};
    s.Paused = false;
    s.JupiterMass = launch.JupiterMass;
    s.EarthPhase = launch.EarthPhase;
    s.Time = 0;
    s.TimeStep = ShortStep;
    Extended sine, cosine;
    SinCos(Extended(s.EarthPhase), sine, cosine);
    s.ProbeX = cosine * EarthOrbitRadius - sine * DepartureDistance;
    s.ProbeY = sine * EarthOrbitRadius + cosine * DepartureDistance;
    s.StartSpeed = start.StartSpeed;
    s.ProbeVX = sine * -Extended(s.StartSpeed);
    s.ProbeVY = cosine * Extended(s.StartSpeed);
    s.SunDistance = EarthOrbitRadius;
    s.StepCount = 0;
    host.Started(start);
}

enum class PassEnd { Quiet, Sample, AutoPause, Horizon, Failure };

// What the loop of quiet passes works on.
struct QuietPasses {
    Carried Before, After;  // the state before and after the last step taken
    std::int32_t Count;     // StepCount
    std::int32_t Passes;
    bool AutoPaused;
    double EarthPhase, JupiterPhase, JupiterMass;
    JupiterApproach Closest;  // carried through, when the loop tracks it
};

// The loop of the quiet passes, with the planets' sines and cosines inlined
// into it: the processor overlaps their vector arithmetic with the step's
// x87 divisions and roots. Built twice, for any x86-64 processor and for
// those with AVX and FMA; the bits are the same.
#define RAUMSONDE_KERNEL_USER "quiet_passes.inc"
#include "sincos_kernel_builds.inc"
#undef RAUMSONDE_KERNEL_USER

// Takes passes without the host until one needs it: a sample is due, the
// auto-pause fires, the run passes its horizon, or `passes` are done. The
// state before the last step is kept: on return that step is replayed in full into
// `s`, which then holds exactly what stepping one pass at a time would have
// left in every field. For Sample and AutoPause, `s.Time` is still the time
// the step began; otherwise the step's length has been added.
PassEnd TakeQuietPasses(SimState& s, SinCosPairStream::Data& planets, bool avx, double jupiterPhase,
                        std::int32_t passes, bool autoPaused, bool computeAhead, JupiterApproach* approach) {
    QuietPasses q{CarriedOf(s), {}, s.StepCount, passes, autoPaused, s.EarthPhase, jupiterPhase, s.JupiterMass,
                  approach != nullptr ? *approach : JupiterApproach{}};
    // A single pass leaves nothing to compute ahead: the strict rhythm stays
    // on this thread alone.
    PlanetFeed::Reader feed(computeAhead && passes > 1, q.EarthPhase, q.JupiterPhase);
    // The loop without tracking has no trace of it, so a run that does not
    // ask for the closest approach steps exactly as fast as before.
    PassEnd end;
    if (approach != nullptr) {
        end = avx ? avx_fma::QuietLoop<true>(q, feed, planets) : portable::QuietLoop<true>(q, feed, planets);
        *approach = q.Closest;
    } else {
        end = avx ? avx_fma::QuietLoop<false>(q, feed, planets) : portable::QuietLoop<false>(q, feed, planets);
    }
    const std::int32_t count = q.Count;
    // Replay the last step in full; it also raises the failure of that step.
    const Carried& before = q.Before;
    const Carried& afterFast = q.After;
    s.ProbeX = before.ProbeX;
    s.ProbeY = before.ProbeY;
    s.ProbeVX = before.ProbeVX;
    s.ProbeVY = before.ProbeVY;
    s.SunDistance = before.SunDistance;
    s.Time = before.Time;
    s.StepCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) - 1u);
    Step(s, jupiterPhase);
    if (end == PassEnd::Failure) throw SimError(FailureKind::InvalidOperation);  // the replay did not: cannot happen
    if (end == PassEnd::Quiet || end == PassEnd::Horizon) s.Time = afterFast.Time;
    return end;
}

// The run whose loop is in progress on a state. A START while a loop runs
// takes that loop over instead of nesting a second loop inside it. What the
// user sees is the same: a nested run would leave the interrupted one with
// nothing to do but end, without a further step, once it had ended itself.
// But the call stack stays flat however often START is pressed.
struct ActiveRun {
    SimState* State;
    RunHost* Host;
    double JupiterPhase;  // this run's own, not shared with other runs
    bool AutoPaused;
    std::uint64_t Generation;  // counts the runs that took this loop over
    JupiterApproach* Approach;  // the host's, or nullptr when untracked
    ActiveRun* Outer;
};
thread_local ActiveRun* activeRuns = nullptr;

class ActiveRunScope {
public:
    explicit ActiveRunScope(ActiveRun& run) : run_(run) { activeRuns = &run_; }
    ~ActiveRunScope() { activeRuns = run_.Outer; }
    ActiveRunScope(const ActiveRunScope&) = delete;
    ActiveRunScope& operator=(const ActiveRunScope&) = delete;

private:
    ActiveRun& run_;
};

ActiveRun* LoopOn(const SimState& s, const RunHost& host) {
    for (ActiveRun* r = activeRuns; r != nullptr; r = r->Outer)
        if (r->State == &s && r->Host == &host) return r;
    return nullptr;
}

}  // namespace

void RunSimulation(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn) {
    const LaunchConfiguration launch = LaunchConfigurationFor(jupiterOn);
    if (ActiveRun* running = LoopOn(s, host)) {
        StartSequence(s, host, start, launch, running->Approach);
        running->JupiterPhase = launch.JupiterPhase;
        running->AutoPaused = false;
        ++running->Generation;
        return;
    }
    SinCosPairStream::Data planets;
    static const bool avx = SinCosPairStream::ProcessorHasAvxAndFma();
    JupiterApproach* const approach = host.ClosestApproach();
    const bool computeAhead = host.MayComputeAhead();
    ActiveRun run{&s, &host, launch.JupiterPhase, false, 0, approach, activeRuns};
    const ActiveRunScope scope(run);
    // A loop that computes nothing ahead leaves the feed alone: it may be
    // one of several runs side by side, one of which holds it.
    std::optional<PlanetFeed::RunScope> feedScope;
    if (computeAhead) feedScope.emplace();
    StartSequence(s, host, start, launch, approach);

    // Each round is one pass of the loop as seen by the host: events, the
    // pause and stop tests, then as many steps as the host allows before it
    // wants its events processed again.
    for (;;) {
        host.ProcessMessages();
        if (s.Time > TimeHorizon) return;
        if (s.Paused) {
            host.AwaitEvents();
            continue;
        }

        const PassEnd end =
            TakeQuietPasses(s, planets, avx, run.JupiterPhase, std::max<std::int32_t>(1, host.QuietPasses()),
                            run.AutoPaused, computeAhead, approach);
        if (end == PassEnd::Horizon) return;
        if (end == PassEnd::Quiet) continue;
        // Handlers run in the host's event processing (a host may keep its
        // window answering during the sample's wait, too). When one of them
        // stopped this run, the rest of the pass is dropped; when one
        // started a new run in its place, that run begins at the top.
        const std::uint64_t generation = run.Generation;
        if (end == PassEnd::Sample) {
            host.WaitBeforeSample();
            if (s.Time > TimeHorizon) return;
            if (run.Generation != generation) continue;
            host.Sample(s);
        }
        if (s.SunDistance > AutoPauseDistance && !run.AutoPaused) {
            // As a press of the pause command: the flag, then what shows it.
            s.Paused = true;
            host.AutoPaused();
            run.AutoPaused = true;
            host.ProcessMessages();
            if (s.Time > TimeHorizon) return;
            if (run.Generation != generation) continue;
            host.AutoPauseSettled();
        }
        s.Time = s.TimeStep + s.Time;
        if (!(s.Time <= TimeHorizon)) return;
    }
}

void RunSimulation(SimState& s, RunHost& host, std::string_view speedText, bool jupiterOn, char decimalSeparator) {
    RunSimulation(s, host, PrepareStart(speedText, decimalSeparator), jupiterOn);
}

}  // namespace raumsonde
