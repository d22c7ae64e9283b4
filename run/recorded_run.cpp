#include "recorded_run.h"

#include <algorithm>
#include <cstdint>

#include "constants.h"
#include "extended.h"
#include "run_csv.h"

namespace raumsonde {

namespace {

// The host of a recorded run. No events arrive: it runs freely up to its
// step limit, and acts only where the loop asks for events at a sample, in
// a pause or at the limit.
class RecordingRunHost final : public RunHost {
public:
    RecordingRunHost(SimState& s, const RunOptions& options, const std::vector<SampleSink*>& sinks)
        : s_(s), options_(options), sinks_(sinks) {
        const std::int64_t maxSteps = options.MaxSteps;
        stepLimit_ = maxSteps >= 0 && maxSteps <= INT32_MAX ? static_cast<std::int32_t>(maxSteps) : -1;
    }

    void ProcessMessages() override {
        if (__builtin_expect(s_.Paused || s_.StepCount == stepLimit_ ||
                                 (options_.Interrupt && options_.Interrupt->load(std::memory_order_relaxed)),
                             0)) {
            HandleEvents();
        }
    }
    std::int32_t QuietPasses() override {
        return stepLimit_ < 0 ? INT32_MAX : std::max<std::int32_t>(1, stepLimit_ - s_.StepCount);
    }
    void Started(const StartValues& start) override {
        for (SampleSink* sink : sinks_) sink->Started(start);
    }
    void Sample(const SimState& s) override {
        const ReadoutTexts texts = MakeReadouts(s, options_.DecimalSeparator);
        for (SampleSink* sink : sinks_) sink->Sample(s, texts);
    }
    void AutoPaused() override {
        inAutoPause_ = true;
        summary.AutoPauseStep = s_.StepCount;
        summary.AutoPauseTime = s_.Time;
    }
    void AutoPauseSettled() override { inAutoPause_ = false; }
    JupiterApproach* ClosestApproach() override { return &summary.Closest; }
    bool MayComputeAhead() override { return options_.ComputeAhead; }

    RunSummary summary;
    bool stopped = false;
    Extended stoppedAt = 0;

private:
    void HandleEvents() {
        if (stopped) return;
        if (options_.Interrupt && options_.Interrupt->load(std::memory_order_relaxed)) {
            summary.Interrupted = true;
            Stop(s_.Time);
            return;
        }
        if (inAutoPause_ && options_.UntilAutoPause) {
            Stop(s_.TimeStep + s_.Time);
            return;
        }
        // "Weiter" right after the auto-pause, but not inside its own event
        // processing: there it would hide the button the focus is moving to.
        if (s_.Paused && !inAutoPause_) {
            s_.Paused = false;
        }
        // Inside the auto-pause the step's length is still to be added.
        if (s_.StepCount == stepLimit_) Stop(inAutoPause_ ? s_.TimeStep + s_.Time : s_.Time);
    }
    void Stop(Extended at) {
        stopped = true;
        stoppedAt = at;
        s_.Time = StopMarkerTime;
    }

    SimState& s_;
    const RunOptions& options_;
    const std::vector<SampleSink*>& sinks_;
    std::int32_t stepLimit_ = -1;
    bool inAutoPause_ = false;
};

}  // namespace

RunSummary RecordRun(const RunOptions& options, const std::vector<SampleSink*>& sinks) {
    const StartValues start = PrepareStart(options.SpeedText, options.DecimalSeparator);
    SimState s;
    RecordingRunHost host(s, options, sinks);
    RunSimulation(s, host, start, options.JupiterOn);
    host.summary.Steps = s.StepCount;
    host.summary.Time = host.stopped ? host.stoppedAt : s.Time;
    // The step's own speed, from the velocity it left; before any step the
    // launch velocity's, by the same operations.
    host.summary.EndSpeed = Sqrt(s.ProbeVX * s.ProbeVX + s.ProbeVY * s.ProbeVY);
    host.summary.EndSunDistance = s.SunDistance;
    return host.summary;
}

RunSummary RecordRun(const RunOptions& options, const std::function<void(const std::string&)>& csvLine) {
    if (!csvLine) return RecordRun(options);
    CsvLines csv(csvLine);
    return RecordRun(options, {&csv});
}

}  // namespace raumsonde
