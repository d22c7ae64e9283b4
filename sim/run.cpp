#include "run.h"

#include <immintrin.h>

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

// The planets' kernel takes and returns vectors by value; it is always
// inlined, so no call between differently built functions passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raumsonde {

LaunchConfiguration LaunchConfigurationFor(bool jupiterOn) {
    if (jupiterOn) return {JupiterMassOn, EarthPhaseJupiterOn, JupiterPhaseJupiterOn};
    return {0.0, EarthPhaseJupiterOff, JupiterPhaseJupiterOff};
}

StartValues PrepareStart(long double typedSpeed) {
    // The bits of every run rest on these settings; a host (or a library it
    // loaded) may have changed them since the program started.
    if (std::string problem = CheckFloatingPointEnvironment(); !problem.empty())
        throw SimError::Environment(std::move(problem));
    const double startSpeed = StoreDouble(((typedSpeed + EarthOrbitalSpeed) + LaunchBoost) - LaunchLoss);
    const long double penOffset = VelocitySpeedScale * static_cast<long double>(startSpeed);
    const std::int32_t penRow = Low32Minus(VelocityZeroSpeedRow, Round64(penOffset));
    return {startSpeed, penRow};
}

StartValues PrepareStart(std::string_view speedText, char decimalSeparator) {
    return PrepareStart(ReadStartSpeed(speedText, decimalSeparator));
}

namespace {

// The state a step carries to the next one, and the inputs fixed for a run.
struct Carried {
    long double ProbeX, ProbeY, ProbeVX, ProbeVY, SunDistance, Time;
};

Carried CarriedOf(const SimState& s) {
    return {s.ProbeX, s.ProbeY, s.ProbeVX, s.ProbeVY, s.SunDistance, s.Time};
}

// Finite check without loading an 80-bit constant: x·0 is 0 unless x is
// infinite or NaN.
inline bool Finite(long double x) { return x * 0.0L == 0.0L; }

// StepFrom — one integration step of the probe.
//
// Given: `in`, the probe's position (m) and velocity (m/s) and its distance
// from the Sun as the previous step left it (m); `planets`, Earth's and
// Jupiter's positions (m, doubles) at the time the step begins; the mass
// standing for Jupiter (kg, 0 when its pull is off).
// Returns: the probe's distance from Jupiter at the step's start (m), for
// the closest approach; in `out`, the new velocity, position and solar
// distance (Time is passed through; the caller advances it); in `timeStep`,
// the step taken: 1 s while the probe is at most 5e8 m from Earth's centre,
// else 32 s.
// Notes: semi-implicit Euler. Each pull is (offset · GM) / distance³ with
// the cube d·(d·d); the Sun's uses the distance of the previous step. The
// sum is (Sun + Earth) + Jupiter, then v' = a·h + v and x' = v'·h + x, each
// operation one rounded x87 extended operation in exactly this order: that
// order fixes the bits. With kFull the quotients are checked
// (division by zero, invalid, overflow: SimError) and every field of the
// step lands in *full; the fast path keeps the scratch values in registers,
// since storing ten 80-bit values costs more than half a step, and runs the
// same operations in the same order, so both give the same bits.
template <bool kFull>
inline long double StepFrom(const Carried& in, const PlanetPositions& planets, Carried& out, long double& timeStep,
                     double jupiterMass, SimState* full) {
    const double earthX = planets.EarthX, earthY = planets.EarthY;
    const double jupiterX = planets.JupiterX, jupiterY = planets.JupiterY;
    const long double earthDX = in.ProbeX - earthX;
    const long double earthDY = in.ProbeY - earthY;
    const long double jupiterDX = in.ProbeX - jupiterX;
    const long double jupiterDY = in.ProbeY - jupiterY;
    const long double earthDistance = Sqrt(earthDX * earthDX + earthDY * earthDY);
    const long double jupiterDistance = Sqrt(jupiterDX * jupiterDX + jupiterDY * jupiterDY);

    // The same cube and the same mass factor serve both axes: evaluating them
    // once gives the identical bits at half the cost.
    const long double earthCube = Cube(earthDistance);
    const long double jupiterFactor = GravConst * static_cast<long double>(jupiterMass);
    const long double jupiterCube = Cube(jupiterDistance);
    // The Sun's pull uses the distance left by the previous step.
    const long double sunCube = Cube(in.SunDistance);
    long double earthAX, earthAY, jupiterAX, jupiterAY, sunAX, sunAY;
    if constexpr (kFull) {
        earthAX = CheckedQuotient(earthDX * EarthGM, earthCube);
        earthAY = CheckedQuotient(earthDY * EarthGM, earthCube);
        jupiterAX = CheckedQuotient(jupiterFactor * jupiterDX, jupiterCube);
        jupiterAY = CheckedQuotient(jupiterFactor * jupiterDY, jupiterCube);
        sunAX = CheckedQuotient(SunGM * in.ProbeX, sunCube);
        sunAY = CheckedQuotient(SunGM * in.ProbeY, sunCube);
    } else {
        earthAX = (earthDX * EarthGM) / earthCube;
        earthAY = (earthDY * EarthGM) / earthCube;
        jupiterAX = (jupiterFactor * jupiterDX) / jupiterCube;
        jupiterAY = (jupiterFactor * jupiterDY) / jupiterCube;
        sunAX = (SunGM * in.ProbeX) / sunCube;
        sunAY = (SunGM * in.ProbeY) / sunCube;
    }
    const long double step = earthDistance <= NearEarthLimit ? ShortStep : LongStep;
    const long double accelX = (sunAX + earthAX) + jupiterAX;
    const long double accelY = (sunAY + earthAY) + jupiterAY;
    if constexpr (kFull) {
        // Each quotient was checked; what is left is an overflowing sum.
        if (!Finite(accelX) || !Finite(accelY)) throw SimError(FailureKind::Overflow);
    }

    // Semi-implicit Euler: velocity first, then position with the new velocity.
    out.ProbeVX = accelX * step + in.ProbeVX;
    out.ProbeVY = accelY * step + in.ProbeVY;
    out.ProbeX = out.ProbeVX * step + in.ProbeX;
    out.ProbeY = out.ProbeVY * step + in.ProbeY;
    out.SunDistance = Sqrt(out.ProbeX * out.ProbeX + out.ProbeY * out.ProbeY);
    out.Time = in.Time;
    timeStep = step;

    if constexpr (kFull) {
        if (!Finite(out.SunDistance)) throw SimError(FailureKind::Overflow);
        SimState& s = *full;
        s.EarthX = earthX;
        s.EarthY = earthY;
        s.JupiterX = jupiterX;
        s.JupiterY = jupiterY;
        s.EarthDistance = earthDistance;
        s.JupiterDistance = jupiterDistance;
        s.EarthAccelX = earthAX;
        s.EarthAccelY = earthAY;
        s.JupiterAccelX = jupiterAX;
        s.JupiterAccelY = jupiterAY;
        s.SunAccelX = sunAX;
        s.SunAccelY = sunAY;
        s.TimeStep = step;
        s.AccelX = accelX;
        s.AccelY = accelY;
        s.ProbeVX = out.ProbeVX;
        s.ProbeVY = out.ProbeVY;
        s.ProbeSpeed = Sqrt(out.ProbeVX * out.ProbeVX + out.ProbeVY * out.ProbeVY);
        s.ProbeX = out.ProbeX;
        s.ProbeY = out.ProbeY;
        s.SunDistance = out.SunDistance;
    }
    return jupiterDistance;
}

std::int32_t Increment(std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

}  // namespace

void Step(SimState& s, double jupiterPhase) {
    const Carried in = CarriedOf(s);
    s.StepCount = Increment(s.StepCount);
    Carried out;
    long double timeStep;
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
    long double sine, cosine;
    SinCos(static_cast<long double>(s.EarthPhase), sine, cosine);
    s.ProbeX = cosine * EarthOrbitRadius - sine * DepartureDistance;
    s.ProbeY = sine * EarthOrbitRadius + cosine * DepartureDistance;
    s.StartSpeed = start.StartSpeed;
    s.ProbeVX = sine * -static_cast<long double>(s.StartSpeed);
    s.ProbeVY = cosine * static_cast<long double>(s.StartSpeed);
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
