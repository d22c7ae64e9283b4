/*
 * Runs one simulation without a window through HeadlessHost, the RunHost that RunSimulation calls
 * back, and formats what it reports. Each Sample can draw into HeadlessCharts, then builds the
 * readouts and hands a CSV line and the fraction of the horizon to the caller's callbacks.
 * ProcessMessages does work only when the run is paused, at the step limit or interrupted;
 * HandleEvents then either stops the run, recording the time and setting Time to StopMarkerTime,
 * or unpauses it. RunHeadless builds the summary from the host and the final state.
 */
#include "headless_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "c_locale.h"
#include "constants.h"
#include "extended.h"
#include "pictures.h"
#include "pixel_mapping.h"
#include "run.h"

namespace raumsonde {

const char* const kCsvHeader =
    "step,time_s,probe_x_m,probe_y_m,speed_m_s,sun_distance_m,earth_x_m,earth_y_m,jupiter_x_m,jupiter_y_m,"
    "orbit_x_px,orbit_y_px,velocity_x_px,velocity_y_px,speed,day,month,year,years,distance_au";

namespace {

// %.21Lg gives 21 significant digits in the shorter of fixed or exponent form, without trailing
// zeros; the decimal point follows the current locale.
void AppendExtended(std::string& out, long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    out += buf;
}

}  // namespace

std::string ExtendedText(long double v) {
    const ScopedCLocale numeric;
    std::string text;
    AppendExtended(text, v);
    return text;
}

void AppendCsvText(std::string& out, std::string_view field) {
    // 3,5 becomes "3,5" and a"b becomes "a""b"; a field with neither character is copied
    // unchanged.
    if (field.find_first_of(",\"") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// %.17g gives enough digits for any double to read back to the same value.
void AppendDouble(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

class HeadlessHost final : public RunHost {
public:
    HeadlessHost(SimState& s, const HeadlessOptions& options,
                 const std::function<void(const std::string&)>& sample,
                 const std::function<void(double)>& progress, HeadlessCharts* charts)
        : s_(s), options_(options), sample_(sample), progress_(progress), charts_(charts) {}

    void ProcessMessages() override {
        // The branch is marked as rare: on most passes nothing is paused, the limit is not reached
        // and no interrupt is set.
        if (__builtin_expect(s_.Paused || s_.StepCount == stepLimit_ ||
                                 (options_.Interrupt && options_.Interrupt->load(std::memory_order_relaxed)),
                             0)) {
            HandleEvents();
        }
    }
    // With a limit of 1000 at step 990 this gives 10 passes; at the limit it gives 1, so the loop
    // still comes back to ProcessMessages.
    std::int32_t QuietPasses() override {
        // No events arrive headless: run freely up to the step limit.
        return stepLimit_ < 0 ? INT32_MAX : std::max<std::int32_t>(1, stepLimit_ - s_.StepCount);
    }
    // The curve starts on the pen row that the start values give.
    void Started(const StartValues& start) override {
        if (charts_) charts_->Velocity.BeginVelocityCurve(start.PenRow);
    }
    void Sample(const SimState& s) override {
        if (charts_) {
            charts_->Orbit.PlotOrbitSample(s);
            charts_->Velocity.ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
        }
        const ReadoutTexts texts = MakeReadouts(s, options_.DecimalSeparator);
        if (sample_) sample_(CsvSampleLine(s, texts));
        // Time over TimeHorizon, computed in extended precision and then narrowed: half the
        // horizon gives 0.5.
        if (progress_) progress_(static_cast<double>(s.Time / TimeHorizon));
    }
    void AutoPaused() override {
        // The flag stays set until AutoPauseSettled and tells HandleEvents whether to stop the run
        // or unpause it.
        inAutoPause_ = true;
        summary.AutoPauseStep = s_.StepCount;
        summary.AutoPauseTime = s_.Time;
    }
    void AutoPauseSettled() override { inAutoPause_ = false; }
    JupiterApproach* ClosestApproach() override { return &summary.Closest; }
    bool MayComputeAhead() override { return options_.ComputeAhead; }

    void SetStepLimit(std::int64_t maxSteps) {
        // A negative limit, or one beyond the 32-bit range, becomes -1, which means no limit: both
        // -1 and 2^40 give -1.
        stepLimit_ = maxSteps >= 0 && maxSteps <= INT32_MAX ? static_cast<std::int32_t>(maxSteps) : -1;
    }

    HeadlessSummary summary;
    bool stopped = false;
    long double stoppedAt = 0;

private:
    void HandleEvents() {
        // Once the run is stopped, later passes do nothing, so stoppedAt keeps the first stop's
        // time.
        if (stopped) return;
        if (options_.Interrupt && options_.Interrupt->load(std::memory_order_relaxed)) {
            summary.Interrupted = true;
            // An interrupt stops the run at the current time, before the other checks.
            Stop(s_.Time);
            return;
        }
        if (inAutoPause_ && options_.UntilAutoPause) {
            // UntilAutoPause ends the run with the pausing step's length added, as the step limit
            // does below.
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
    void Stop(long double at) {
        stopped = true;
        stoppedAt = at;
        // Time now holds the marker, so the true end time is kept only in stoppedAt, which
        // RunHeadless reports.
        s_.Time = StopMarkerTime;
    }

    SimState& s_;
    const HeadlessOptions& options_;
    const std::function<void(const std::string&)>& sample_;
    const std::function<void(double)>& progress_;
    HeadlessCharts* charts_;
    std::int32_t stepLimit_ = -1;
    bool inAutoPause_ = false;
};

}  // namespace

HeadlessCharts::HeadlessCharts() : Orbit(OrbitChartBackground()), Velocity(VelocityChartBackground()) {
    Orbit.DrawOrbitLabels();
}

std::string CsvSampleLine(const SimState& s, const ReadoutTexts& texts) {
    const ScopedCLocale numeric;  // the CSV's numbers always use "."
    // Both pixels are mapped before any text is written, so if a mapping throws, no part of a line
    // is left.
    const Pixel orbit = OrbitPixel(s.ProbeX, s.ProbeY);
    const Pixel velocity = VelocityPixel(s.SunDistance, s.ProbeSpeed);
    std::string line;
    line.reserve(320);
    line += std::to_string(s.StepCount);
    // The columns follow kCsvHeader: the step, five extended values, four planet doubles, four
    // pixel coordinates and six texts, 20 in all.
    for (const long double v : {s.Time, s.ProbeX, s.ProbeY, s.ProbeSpeed, s.SunDistance}) {
        line += ',';
        AppendExtended(line, v);
    }
    for (const double v : {s.EarthX, s.EarthY, s.JupiterX, s.JupiterY}) {
        line += ',';
        AppendDouble(line, v);
    }
    for (const std::int32_t v : {orbit.x, orbit.y, velocity.x, velocity.y}) {
        line += ',';
        line += std::to_string(v);
    }
    // The texts go through AppendCsvText because a readout may use ',' as its decimal separator.
    for (const std::string* t :
         {&texts.Speed, &texts.Date.Day, &texts.Date.Month, &texts.Date.Year, &texts.Years, &texts.Distance}) {
        line += ',';
        AppendCsvText(line, *t);
    }
    return line;
}

std::string SummaryLine(const HeadlessSummary& summary) {
    const ScopedCLocale numeric;  // the CSV's numbers always use "."
    char buf[160];
    // Without an auto-pause, both auto-pause fields keep their default of -1.
    std::snprintf(buf, sizeof buf, "steps=%d time_s=%.21Lg autopause_step=%d autopause_time_s=%.21Lg",
                  static_cast<int>(summary.Steps), summary.Time, static_cast<int>(summary.AutoPauseStep),
                  summary.AutoPauseTime);
    std::string line = buf;
    // The distance is infinite when no step was taken; the two closest-approach fields are then
    // left empty instead of printing an infinity.
    const bool stepped = std::isfinite(summary.Closest.Distance);
    line += " jupiter_closest_m=";
    if (stepped) AppendExtended(line, summary.Closest.Distance);
    line += " jupiter_closest_time_s=";
    if (stepped) AppendExtended(line, summary.Closest.Time);
    line += " speed_m_s=";
    AppendExtended(line, summary.EndSpeed);
    line += " sun_distance_m=";
    AppendExtended(line, summary.EndSunDistance);
    return line;
}

HeadlessSummary RunHeadless(const HeadlessOptions& options,
                            const std::function<void(const std::string&)>& sample,
                            const std::function<void(double)>& progress, HeadlessCharts* charts) {
    const StartValues start = PrepareStart(options.SpeedText, options.DecimalSeparator);
    SimState s;
    HeadlessHost host(s, options, sample, progress, charts);
    // The limit is set before the loop, so the first QuietPasses already sees it.
    host.SetStepLimit(options.MaxSteps);
    RunSimulation(s, host, start, options.JupiterOn);
    host.summary.Steps = s.StepCount;
    // After a stop, Time holds the marker, so the recorded stop time is used instead.
    host.summary.Time = host.stopped ? host.stoppedAt : s.Time;
    // The step's own speed, from the velocity it left; before any step the
    // launch velocity's, by the same operations.
    host.summary.EndSpeed = Sqrt(s.ProbeVX * s.ProbeVX + s.ProbeVY * s.ProbeVY);
    host.summary.EndSunDistance = s.SunDistance;
    return host.summary;
}

}  // namespace raumsonde
