// A recorded run as text: the CSV of its samples and the summary line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "extended.h"
#include "readouts.h"
#include "recorded_run.h"
#include "sim_state.h"

namespace raumsonde {

// The CSV header and one sample line (without the line end).
extern const char* const kCsvHeader;
std::string CsvSampleLine(const SimState& s, const ReadoutTexts& texts);
// The stderr summary line (without the line end). A value that does not
// exist (the closest approach of a run without steps) is left empty.
std::string SummaryLine(const RunSummary& summary);
// An extended value as the CSV and the summary write it: "." and 21
// significant digits whatever the process locale says.
std::string ExtendedText(Extended v);

// Appends a text field as RFC 4180 wants it: quoted when it holds a comma or
// a double quote, the quotes doubled. The runner's and the sweep's CSV both.
void AppendCsvText(std::string& out, std::string_view field);

// The sink that turns each sample into its CSV line.
class CsvLines final : public SampleSink {
public:
    explicit CsvLines(std::function<void(const std::string& line)> line) : line_(std::move(line)) {}
    void Sample(const SimState& s, const ReadoutTexts& texts) override { line_(CsvSampleLine(s, texts)); }

private:
    std::function<void(const std::string&)> line_;
};

}  // namespace raumsonde
