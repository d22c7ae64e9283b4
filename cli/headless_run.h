// One run without a window: the core's loop with a host that records the
// samples as CSV lines and presses "Weiter" at once after the auto-pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "readouts.h"
#include "sim_state.h"

namespace raumsonde {

struct HeadlessOptions {
    std::string SpeedText = "16260";
    bool JupiterOn = true;
    char DecimalSeparator = '.';
    std::int64_t MaxSteps = -1;  // stop after this many steps; -1: run to the horizon
};

struct HeadlessSummary {
    std::int32_t Steps = 0;
    long double Time = 0;  // where the run ended (or was stopped by MaxSteps)
    std::int32_t AutoPauseStep = -1;
    long double AutoPauseTime = -1;
};

// The CSV header and one sample line (without the line end).
extern const char* const kCsvHeader;
std::string CsvSampleLine(const SimState& s, const ReadoutTexts& texts);
// The stderr summary line (without the line end).
std::string SummaryLine(const HeadlessSummary& summary);

// Runs to the end and hands each sample line to `sample`; `progress` gets the
// fraction of the horizon reached, at every sample. Throws SimError.
HeadlessSummary RunHeadless(const HeadlessOptions& options,
                            const std::function<void(const std::string& line)>& sample,
                            const std::function<void(double fraction)>& progress = {});

}  // namespace raumsonde
