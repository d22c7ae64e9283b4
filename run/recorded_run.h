// One run without an event loop of its own: the core's loop with a host that
// hands every sample to its sinks (CSV lines, charts, a progress bar),
// presses "Weiter" at once after the auto-pause, and stops at a step limit.
// Every front end records a run the same way; none needs Qt for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extended.h"
#include "presets.h"
#include "readouts.h"
#include "run.h"
#include "sim_state.h"

namespace raumsonde {

struct RunOptions {
    std::string SpeedText = kDefaultLaunch.SpeedText;
    bool JupiterOn = kDefaultLaunch.JupiterOn;
    char DecimalSeparator = '.';
    std::int64_t MaxSteps = -1;  // stop after this many steps; -1: run to the horizon
    bool UntilAutoPause = false;  // end with the step that fires the auto-pause
    bool ComputeAhead = true;     // planets may be computed ahead on another processor
    // When set, the run stops at its next sample (every 6000 steps at most)
    // and reports itself interrupted.
    const std::atomic<bool>* Interrupt = nullptr;
};

struct RunSummary {
    std::int32_t Steps = 0;
    Extended Time = 0;     // where the run ended (or was stopped by MaxSteps)
    std::int32_t AutoPauseStep = -1;
    Extended AutoPauseTime = -1;
    JupiterApproach Closest;  // Distance infinite when no step was taken
    // Speed relative to the Sun and distance from it where the run ended.
    Extended EndSpeed = 0;
    Extended EndSunDistance = 0;
    bool Interrupted = false;
};

// Where a recorded run's samples go. A sink that draws (the charts) or
// writes (the CSV) attaches here; the run knows none of them.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    // The run has started; its velocity curve begins at start.PenRow.
    virtual void Started(const StartValues& start) { (void)start; }
    // A sample: the state as RunHost::Sample has it, and its readout texts
    // in the run's decimal separator.
    virtual void Sample(const SimState& s, const ReadoutTexts& texts) = 0;
};

// RecordRun — runs to the end (the horizon, the step limit, the auto-pause
// when asked, or an interrupt) and hands each sample to every sink in turn.
// The readout texts are made at every sample even without a sink, so a run
// fails where the window's would; they are made first, so a sample whose
// texts fail reaches no sink. Throws SimError.
RunSummary RecordRun(const RunOptions& options, const std::vector<SampleSink*>& sinks = {});
// The same with the samples as CSV lines (without the line end).
RunSummary RecordRun(const RunOptions& options, const std::function<void(const std::string& line)>& csvLine);

}  // namespace raumsonde
