/*
 * Builds the CSV sample lines and the summary line of a recorded run. Each sample line puts the
 * step count, extended state values at 21 digits, planet doubles at 17 digits, the chart pixels
 * and the readout texts in the order of kCsvHeader, all under the C locale.
 */
#include "run_csv.h"

#include <cstdint>
#include <cstdio>

#include "c_locale.h"
#include "decimal.h"
#include "pixel_mapping.h"

namespace raumsonde {

// Column order must match the appends in CsvSampleLine; the readout texts come last, with distance
// after years.
const char* const kCsvHeader =
    "step,time_s,probe_x_m,probe_y_m,speed_m_s,sun_distance_m,earth_x_m,earth_y_m,jupiter_x_m,jupiter_y_m,"
    "orbit_x_px,orbit_y_px,velocity_x_px,velocity_y_px,speed,day,month,year,years,distance_au";

namespace {

// 21 significant digits, as printf's %.21Lg writes them in the C locale;
// converted exactly on integers, so the text is the same on every machine.
void AppendExtended(std::string& out, Extended v) { out += FormatGeneral(v, 21); }

// 17 significant digits are enough to read every double back to the same value.
void AppendDouble(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

}  // namespace

std::string ExtendedText(Extended v) { return FormatGeneral(v, 21); }

// Quotes a field only when it holds a comma or quote, doubling each quote inside: 1,23 becomes
// "1,23" when the readouts use ",".
void AppendCsvText(std::string& out, std::string_view field) {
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

std::string CsvSampleLine(const SimState& s, const ReadoutTexts& texts) {
    const ScopedCLocale numeric;  // the CSV's numbers always use "."
    // The pixel mappings can throw SimError before anything is appended, so a failing sample
    // yields no line.
    const Pixel orbit = OrbitPixel(s.ProbeX, s.ProbeY);
    const Pixel velocity = VelocityPixel(s.SunDistance, s.ProbeSpeed);
    std::string line;
    line.reserve(320);
    line += std::to_string(s.StepCount);
    for (const Extended v : {s.Time, s.ProbeX, s.ProbeY, s.ProbeSpeed, s.SunDistance}) {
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
    for (const std::string* t :
         {&texts.Speed, &texts.Date.Day, &texts.Date.Month, &texts.Date.Year, &texts.Years, &texts.Distance}) {
        line += ',';
        AppendCsvText(line, *t);
    }
    return line;
}

std::string SummaryLine(const RunSummary& summary) {
    std::string line = "steps=" + std::to_string(static_cast<int>(summary.Steps)) + " time_s=";
    AppendExtended(line, summary.Time);
    line += " autopause_step=" + std::to_string(static_cast<int>(summary.AutoPauseStep)) + " autopause_time_s=";
    AppendExtended(line, summary.AutoPauseTime);
    // A non-finite closest distance means no step was taken; both Jupiter fields then stay empty
    // after their "=".
    const bool stepped = IsFinite(summary.Closest.Distance);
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

}  // namespace raumsonde
