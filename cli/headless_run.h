// One run without a window: the core's loop with a host that records the
// samples as CSV lines (and, when asked, draws the two charts) and presses
// "Weiter" at once after the auto-pause.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "orbit_chart.h"
#include "readouts.h"
#include "run.h"
#include "sim_state.h"
#include "velocity_chart.h"

namespace raumsonde {

struct HeadlessOptions {
    std::string SpeedText = "16260";
    bool JupiterOn = true;
    char DecimalSeparator = '.';
    std::int64_t MaxSteps = -1;  // stop after this many steps; -1: run to the horizon
    bool UntilAutoPause = false;  // end with the step that fires the auto-pause
    bool ComputeAhead = true;     // planets may be computed ahead on another processor
    // When set, the run stops at its next sample (every 6000 steps at most)
    // and reports itself interrupted.
    const std::atomic<bool>* Interrupt = nullptr;
};

struct HeadlessSummary {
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

// The CSV header and one sample line (without the line end).
extern const char* const kCsvHeader;
std::string CsvSampleLine(const SimState& s, const ReadoutTexts& texts);
// The stderr summary line (without the line end). A value that does not
// exist (the closest approach of a run without steps) is left empty.
std::string SummaryLine(const HeadlessSummary& summary);
// An extended value as the CSV and the summary write it: "." and 21
// significant digits whatever the process locale says.
std::string ExtendedText(Extended v);

// Appends a text field as RFC 4180 wants it: quoted when it holds a comma or
// a double quote, the quotes doubled. The runner's and the sweep's CSV both.
void AppendCsvText(std::string& out, std::string_view field);

// The two chart pictures a run draws into, when they are asked for.
struct HeadlessCharts {
    // The built-in backgrounds, with the orbit names written as the window
    // writes them at start. Needs a QGuiApplication for the text.
    HeadlessCharts();
    OrbitChart Orbit;
    VelocityChart Velocity;
};

// Runs to the end and hands each sample line to `sample` (none formatted
// when it is empty; the readouts are computed all the same, so a run fails
// where the window's would); `progress` gets the
// fraction of the horizon reached, at every sample. With `charts`, the run
// also begins a curve and draws every sample into them as the window does
// (without the markers, which never enter a picture). Throws SimError.
HeadlessSummary RunHeadless(const HeadlessOptions& options,
                            const std::function<void(const std::string& line)>& sample,
                            const std::function<void(double fraction)>& progress = {},
                            HeadlessCharts* charts = nullptr);

}  // namespace raumsonde
