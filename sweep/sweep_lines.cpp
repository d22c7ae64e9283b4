/*
 * Writes and reads the per-launch lines of a sweep's CSV file. SweepLine turns a launch and its
 * run summary into the ten fields the header names. SweepFields splits such a line back, undoing
 * the quoting, and rejects any line without exactly ten fields. SweepPlotPoints builds on
 * SweepFields to turn lines into plot points placed on the sweep's grid of speed texts, while
 * LaunchName, ReadJupiterField and LinesOf serve messages and the splitting of file contents.
 */
#include "sweep_lines.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "constants.h"
#include "run_csv.h"
#include "start_speed.h"

namespace raumsonde {

const char* const kSweepCsvHeader =
    "launch_speed,jupiter,steps,autopause_time_s,autopause_years,jupiter_closest_m,jupiter_closest_time_s,"
    "end_speed_m_s,end_sun_distance_m,inside_jupiter";

namespace {

// Must equal the number of names in kSweepCsvHeader; SweepFields throws for a line with any other
// count.
constexpr std::size_t kSweepFields = 10;

}  // namespace

std::string LaunchName(const Launch& launch) {
    return "Start mit " + launch.SpeedText + " m/s " + (launch.JupiterOn ? "mit" : "ohne") + " Jupiter";
}

bool ReadJupiterField(const std::string& field, bool& on) {
    if (field != "1" && field != "0") return false;
    on = field == "1";
    return true;
}

// A last line without a newline is still kept, a final newline adds no empty line, and an inner
// empty line stays as an empty string; "a\nb\n" gives "a" and "b", empty contents give none.
std::vector<std::string> LinesOf(const std::string& contents) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        lines.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string SweepLine(const Launch& launch, const RunSummary& summary) {
    std::string line;
    AppendCsvText(line, launch.SpeedText);
    line += launch.JupiterOn ? ",1," : ",0,";
    line += std::to_string(summary.Steps);
    line += ',';
    // A negative AutoPauseStep means no auto-pause: both time fields stay empty, so the line reads
    // "steps,,,…".
    if (summary.AutoPauseStep >= 0) {
        line += ExtendedText(summary.AutoPauseTime);
        line += ',';
        line += ExtendedText(summary.AutoPauseTime / SecondsPerJulianYear);
    } else {
        line += ',';
    }
    line += ',';
    // A non-finite closest distance leaves the distance and its time empty.
    if (IsFinite(summary.Closest.Distance)) {
        line += ExtendedText(summary.Closest.Distance);
        line += ',';
        line += ExtendedText(summary.Closest.Time);
    } else {
        line += ',';
    }
    line += ',';
    line += ExtendedText(summary.EndSpeed);
    line += ',';
    line += ExtendedText(summary.EndSunDistance);
    // An empty approach therefore always gives 0 here.
    const bool inside = IsFinite(summary.Closest.Distance) && summary.Closest.Distance < JupiterEquatorialRadius;
    line += inside ? ",1" : ",0";
    return line;
}

std::vector<std::string> SweepFields(std::string_view line) {
    // Starts with one field, so an empty line yields a single empty field and is rejected below.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // An unclosed quote counts as damage just like a wrong field count.
    if (quoted || fields.size() != kSweepFields) {
        throw SweepError("'" + std::string(line) + "' ist keine Zeile eines Sweeps.");
    }
    return fields;
}

std::vector<SweepPlotPoint> SweepPlotPoints(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& speeds) {
    std::map<std::string, std::size_t> onGrid;
    // Speeds are matched as exact texts, so "16260.0" does not find "16260"; for a repeated text
    // emplace keeps its first index.
    for (std::size_t i = 0; i < speeds.size(); ++i) onGrid.emplace(speeds[i], i);
    std::vector<SweepPlotPoint> points;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = SweepFields(line);
        const auto place = onGrid.find(fields[0]);
        if (place == onGrid.end()) throw SweepError("Die Geschwindigkeit '" + fields[0] + "' liegt nicht im Sweep.");
        SweepPlotPoint point{};
        // A comma can only be in a speed that was quoted, and then it is the decimal separator
        // ReadStartSpeed must use.
        const char separator = fields[0].find(',') != std::string::npos ? ',' : '.';
        point.Speed = static_cast<double>(ReadStartSpeed(fields[0], separator));
        point.JupiterOn = fields[1] == "1";
        point.GridIndex = place->second;
        point.InsideJupiter = fields[9] == "1";
        // Years stays empty unless from_chars consumes the whole field.
        if (!fields[4].empty()) {
            double years = 0;
            const auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), years);
            if (error == std::errc() && end == fields[4].data() + fields[4].size()) point.Years = years;
        }
        points.push_back(point);
    }
    return points;
}

}  // namespace raumsonde
