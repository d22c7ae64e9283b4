// A sweep's file: its header and one line per launch, and what a line says.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorded_run.h"
#include "sweep_grid.h"

namespace raumsonde {

// Jupiter's equatorial radius at the 1-bar level, 71 492 km (IAU working
// group on cartographic coordinates and rotational elements, report 2015).
// The model treats the planet as a point; a launch whose closest approach
// lies inside this radius would have flown into the real planet.
inline constexpr Extended JupiterEquatorialRadius = Extended::Literal(71492e3L);  // m, exact in every format

// The header and a launch's line (without the line end). Numbers as in the
// runner's CSV ("." and 21 digits); the speed as its text, quoted when it
// holds the separator ","; times of an auto-pause that never came and the
// approach of a launch without steps are empty; inside_jupiter is 1 when
// the closest approach lies inside JupiterEquatorialRadius, else 0.
extern const char* const kSweepCsvHeader;
std::string SweepLine(const Launch& launch, const RunSummary& summary);

// The fields of a sweep line, unquoted. Throws SweepError unless it has the
// header's fields.
std::vector<std::string> SweepFields(std::string_view line);

// "Start mit 16260 m/s mit Jupiter": a launch as messages name it.
std::string LaunchName(const Launch& launch);
// The Jupiter field, "1" or "0"; false for anything else.
bool ReadJupiterField(const std::string& field, bool& on);
// The lines of a file's contents, without their ends.
std::vector<std::string> LinesOf(const std::string& contents);

// One launch of a sweep file as its plot shows it.
struct SweepPlotPoint {
    double Speed;                 // m/s relative to Earth, as typed
    bool JupiterOn;
    std::optional<double> Years;  // to the auto-pause distance; none: not reached
    std::size_t GridIndex = 0;    // its speed's place on the sweep's grid
    bool InsideJupiter = false;   // passed closer to Jupiter's centre than the planet's radius
};
// The points of a sweep's lines (without the header); `speeds` is the
// sweep's grid. Throws SweepError for a line that is not a sweep line or
// whose speed is not on the grid.
std::vector<SweepPlotPoint> SweepPlotPoints(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& speeds);

}  // namespace raumsonde
