#include "run_csv.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "c_locale.h"
#include "pixel_mapping.h"

namespace raumsonde {

const char* const kCsvHeader =
    "step,time_s,probe_x_m,probe_y_m,speed_m_s,sun_distance_m,earth_x_m,earth_y_m,jupiter_x_m,jupiter_y_m,"
    "orbit_x_px,orbit_y_px,velocity_x_px,velocity_y_px,speed,day,month,year,years,distance_au";

namespace {

void AppendExtended(std::string& out, long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    out += buf;
}

void AppendDouble(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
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
    const Pixel orbit = OrbitPixel(s.ProbeX, s.ProbeY);
    const Pixel velocity = VelocityPixel(s.SunDistance, s.ProbeSpeed);
    std::string line;
    line.reserve(320);
    line += std::to_string(s.StepCount);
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
    for (const std::string* t :
         {&texts.Speed, &texts.Date.Day, &texts.Date.Month, &texts.Date.Year, &texts.Years, &texts.Distance}) {
        line += ',';
        AppendCsvText(line, *t);
    }
    return line;
}

std::string SummaryLine(const RunSummary& summary) {
    const ScopedCLocale numeric;  // the CSV's numbers always use "."
    char buf[160];
    std::snprintf(buf, sizeof buf, "steps=%d time_s=%.21Lg autopause_step=%d autopause_time_s=%.21Lg",
                  static_cast<int>(summary.Steps), summary.Time, static_cast<int>(summary.AutoPauseStep),
                  summary.AutoPauseTime);
    std::string line = buf;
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

}  // namespace raumsonde
