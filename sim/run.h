// The start of a run and the run loop, talking to their host (window,
// headless runner, tests) through a small interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "constants.h"
#include "extended.h"
#include "sim_state.h"

namespace raumsonde {

// The probe's closest approach to Jupiter in a run: the smallest distance
// between the two as a step computes it (probe and Jupiter where they stand
// when the step begins), and the time that step began. Ties keep the first.
struct JupiterApproach {
    Extended Distance = HUGE_VAL;  // m; infinite until a step is taken
    Extended Time = 0;             // s
};

// The validated inputs of a START: everything that can fail is computed
// before anything changes, so a failed START leaves state, buttons and a run
// in progress untouched.
struct StartValues {
    double StartSpeed;  // m/s relative to the Sun
    int PenRow;         // velocity chart row of the curve's start point
};
StartValues PrepareStart(std::string_view speedText, char decimalSeparator);
StartValues PrepareStart(Extended typedSpeed);

// The wait before a sample at a pace of 0 (slowest) to MaxSampleDelayMs
// (fastest, the window's start position): 300 ms down to none.
constexpr int SampleDelayMs(int pace) { return MaxSampleDelayMs - pace; }

// What the run needs of its host, told as what happens: a start, the wait
// before a sample, a sample, the run pausing itself. Each front end maps
// these onto its own controls. Everything runs on one thread: the host's
// handlers touch the run only from inside ProcessMessages (and from
// WaitBeforeSample), always between two steps.
class RunHost {
public:
    virtual ~RunHost() = default;

    // Dispatch every pending event and return; never waits. Called at the top
    // of a pass.
    virtual void ProcessMessages() = 0;
    // How many passes the loop may take before its next ProcessMessages: the
    // host promises that no event needs handling before then (1 keeps the
    // strict one-call-per-pass rhythm). Samples and the auto-pause always
    // return to the top of the loop, where events are processed again.
    virtual std::int32_t QuietPasses() { return 1; }
    // Called instead of stepping while the run is paused, right after
    // ProcessMessages: a host with an event queue blocks here until an event
    // arrives, so a paused run costs no processor time. It may dispatch what
    // arrived: the loop processes events again before anything else.
    virtual void AwaitEvents() {}
    // A run has started: Paused is clear, the probe stands at its departure
    // point, no step is taken yet. `start` holds the launch's values, among
    // them the row of the velocity chart where the run's curve begins.
    virtual void Started(const StartValues& start) = 0;
    // A sample is due: wait SampleDelayMs(pace) with the host's pace as it
    // stands now (the window's scroll bar). Handlers may run meanwhile; the
    // loop checks for a stop or a new run before the sample.
    virtual void WaitBeforeSample() {}
    // The sample: the state after the step, Time still where the step began.
    // The window shows it on the orbit chart, the velocity chart, then in
    // the readouts, whose texts may fail (SimError) after the charts.
    virtual void Sample(const SimState& s) = 0;
    // The run has paused itself (Paused is set): the host shows the pause
    // as its own pause command does. Its events are processed next.
    virtual void AutoPaused() = 0;
    // The auto-pause's events have been processed, and none stopped the run
    // or started another: the host leads the user to continuing (the window
    // moves the focus to "Weiter", if that is still to be seen).
    virtual void AutoPauseSettled() {}
    // Where the run keeps its closest approach to Jupiter, reset at every
    // START; nullptr (the default) leaves it untracked, and the steps then
    // pay nothing for it. Asked once per loop.
    virtual JupiterApproach* ClosestApproach() { return nullptr; }
    // Whether the planets may be computed ahead on another processor. A host
    // that runs several loops side by side says no: there the processors
    // are busy already, and a producer would take its time from a run.
    virtual bool MayComputeAhead() { return true; }
};

// Launch configuration read from the Jupiter switch at START.
struct LaunchConfiguration {
    double JupiterMass;
    double EarthPhase;
    double JupiterPhase;
};
LaunchConfiguration LaunchConfigurationFor(bool jupiterOn);

// START: prepare (may throw SimError, changing nothing), then the start
// sequence on `s`, then the run loop until the run ends. Failures inside the
// loop throw SimError and leave `s` as it was at the failure.
//
// A START from inside the host's event processing, while a loop on the same
// state and host is in progress, performs the start sequence and returns at
// once: the loop in progress goes on as the new run, from the top of a pass.
// The interrupted run takes no further step, just as if the new run had been
// nested in it and it had ended with it; but nothing piles up on the stack.
void RunSimulation(SimState& s, RunHost& host, std::string_view speedText, bool jupiterOn, char decimalSeparator);
void RunSimulation(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn);

class RunLoop;

// A run whose host takes its passes one call at a time, for a host whose
// events can only arrive between calls (a browser's worker: its messages
// are handled when the code it runs has returned). The loop is RunSimulation's
// own, pass for pass; only a due sample ends a pass early, so that the host
// can wait for it outside the call.
class SteppedRun {
public:
    // START as RunSimulation's: the start sequence on `s` (Started is
    // called), or, from inside the events of a loop in progress on `s` and
    // `host`, the takeover of that loop (this object then has nothing to do).
    SteppedRun(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn);
    ~SteppedRun();
    SteppedRun(const SteppedRun&) = delete;
    SteppedRun& operator=(const SteppedRun&) = delete;

    enum class Pass {
        Stepping,   // steps were taken; call again
        SampleDue,  // a sample is due: wait its delay, then call again, which
                    // begins with WaitBeforeSample (the host's events) and the sample
        Paused,     // the run is paused and AwaitEvents was called: call again
                    // when an event has come
        Ended,      // the run has ended (its horizon, a stop); every later call says so
    };
    // Advance — one pass of the loop. Throws SimError as RunSimulation does;
    // the run has then ended.
    Pass Advance();

private:
    std::unique_ptr<RunLoop> loop_;
};

// One integration step (the loop's steps 3 to 12) on `s`; exposed for tests
// and the benchmark. `jupiterPhase` is the run's own launch phase.
void Step(SimState& s, double jupiterPhase);

}  // namespace raumsonde
