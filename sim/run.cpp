#include "run.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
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
    explicit ActiveRunScope(ActiveRun& run) : run_(run) {
        run_.Outer = activeRuns;
        activeRuns = &run_;
    }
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

// The loop of one run, a pass at a time. RunSimulation takes the passes in
// one call; a SteppedRun hands each back to its host.
class RunLoop {
public:
    RunLoop(SimState& s, RunHost& host, const LaunchConfiguration& launch)
        : s_(s),
          host_(host),
          approach_(host.ClosestApproach()),
          computeAhead_(host.MayComputeAhead()),
          run_{&s, &host, launch.JupiterPhase, false, 0, approach_, nullptr} {
        // A loop that computes nothing ahead leaves the feed alone: it may be
        // one of several runs side by side, one of which holds it.
        if (computeAhead_) feedScope_.emplace();
    }

    ActiveRun& Run() { return run_; }

    // The start sequence, with the loop already active on the state.
    void Start(const StartValues& start, const LaunchConfiguration& launch) {
        StartSequence(s_, host_, start, launch, approach_);
    }

    // One pass as the host sees it: events, the pause and stop tests, then
    // as many steps as the host allows before it wants its events processed
    // again, and what a step that needs the host brings. With `waitHere`
    // false a due sample ends the pass (SampleDue) and the next one begins
    // with the sample's wait.
    SteppedRun::Pass Take(bool waitHere) {
        using Pass = SteppedRun::Pass;
        PassEnd end = PassEnd::Sample;
        std::uint64_t generation = sampleGeneration_;
        if (sampleDue_) {
            sampleDue_ = false;
        } else {
            host_.ProcessMessages();
            if (s_.Time > TimeHorizon) return Pass::Ended;
            if (s_.Paused) {
                host_.AwaitEvents();
                return Pass::Paused;
            }
            static const bool avx = SinCosPairStream::ProcessorHasAvxAndFma();
            end = TakeQuietPasses(s_, planets_, avx, run_.JupiterPhase,
                                  std::max<std::int32_t>(1, host_.QuietPasses()), run_.AutoPaused, computeAhead_,
                                  approach_);
            if (end == PassEnd::Horizon) return Pass::Ended;
            if (end == PassEnd::Quiet) return Pass::Stepping;
            generation = run_.Generation;
            if (end == PassEnd::Sample && !waitHere) {
                sampleDue_ = true;
                sampleGeneration_ = generation;
                return Pass::SampleDue;
            }
        }
        // Handlers run in the host's event processing (a host may keep its
        // window answering during the sample's wait, too). When one of them
        // stopped this run, the rest of the pass is dropped; when one
        // started a new run in its place, that run begins at the top.
        if (end == PassEnd::Sample) {
            host_.WaitBeforeSample();
            if (s_.Time > TimeHorizon) return Pass::Ended;
            if (run_.Generation != generation) return Pass::Stepping;
            host_.Sample(s_);
        }
        if (s_.SunDistance > AutoPauseDistance && !run_.AutoPaused) {
            // As a press of the pause command: the flag, then what shows it.
            s_.Paused = true;
            host_.AutoPaused();
            run_.AutoPaused = true;
            host_.ProcessMessages();
            if (s_.Time > TimeHorizon) return Pass::Ended;
            if (run_.Generation != generation) return Pass::Stepping;
            host_.AutoPauseSettled();
        }
        s_.Time = s_.TimeStep + s_.Time;
        return s_.Time <= TimeHorizon ? Pass::Stepping : Pass::Ended;
    }

private:
    SimState& s_;
    RunHost& host_;
    JupiterApproach* const approach_;  // the host's, or nullptr when untracked
    const bool computeAhead_;
    ActiveRun run_;
    std::optional<PlanetFeed::RunScope> feedScope_;
    SinCosPairStream::Data planets_;
    bool sampleDue_ = false;  // a pass ended with a sample due; the next one takes it
    std::uint64_t sampleGeneration_ = 0;
};

namespace {

// A START while a loop runs on the state: the new run takes it over.
bool TakeOver(SimState& s, RunHost& host, const StartValues& start, const LaunchConfiguration& launch) {
    ActiveRun* running = LoopOn(s, host);
    if (running == nullptr) return false;
    StartSequence(s, host, start, launch, running->Approach);
    running->JupiterPhase = launch.JupiterPhase;
    running->AutoPaused = false;
    ++running->Generation;
    return true;
}

}  // namespace

void RunSimulation(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn) {
    const LaunchConfiguration launch = LaunchConfigurationFor(jupiterOn);
    if (TakeOver(s, host, start, launch)) return;
    RunLoop loop(s, host, launch);
    const ActiveRunScope scope(loop.Run());
    loop.Start(start, launch);
    while (loop.Take(true) != SteppedRun::Pass::Ended) {
    }
}

SteppedRun::SteppedRun(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn) {
    const LaunchConfiguration launch = LaunchConfigurationFor(jupiterOn);
    if (TakeOver(s, host, start, launch)) return;
    loop_ = std::make_unique<RunLoop>(s, host, launch);
    const ActiveRunScope scope(loop_->Run());
    loop_->Start(start, launch);
}

SteppedRun::~SteppedRun() = default;

SteppedRun::Pass SteppedRun::Advance() {
    if (!loop_) return Pass::Ended;
    Pass pass = Pass::Ended;
    try {
        const ActiveRunScope scope(loop_->Run());
        pass = loop_->Take(false);
    } catch (...) {
        loop_.reset();
        throw;
    }
    if (pass == Pass::Ended) loop_.reset();
    return pass;
}

void RunSimulation(SimState& s, RunHost& host, std::string_view speedText, bool jupiterOn, char decimalSeparator) {
    RunSimulation(s, host, PrepareStart(speedText, decimalSeparator), jupiterOn);
}

}  // namespace raumsonde
