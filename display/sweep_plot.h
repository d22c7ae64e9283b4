// The picture of a launch-speed sweep: years to Pluto's orbit against the
// launch speed, with and without Jupiter, the presets' speeds marked.
#pragma once

#include <QImage>

#include <optional>
#include <vector>

namespace raumsonde {

struct SweepPlotPoint {
    double Speed;                // m/s relative to Earth, as typed
    bool JupiterOn;
    std::optional<double> Years;  // to the auto-pause distance; none: not reached
};

inline constexpr int SweepPlotWidth = 1920;  // px: a projector's full width
inline constexpr int SweepPlotHeight = 1080;

// Draws the two curves (a launch that never reaches the orbit leaves a gap)
// with axes and texts in German, numbers with `decimalSeparator`. Needs a
// QGuiApplication for the text.
QImage DrawSweepPlot(const std::vector<SweepPlotPoint>& points, char decimalSeparator);

}  // namespace raumsonde
