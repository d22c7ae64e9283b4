/*
 * Builds both charts from their stored backgrounds and feeds them each run: the labels once at
 * construction, the pen row at the start, then trail and curve per sample.
 */
#include "run_charts.h"

#include "pictures.h"

namespace raumsonde {

RunCharts::RunCharts() : Orbit(OrbitChartBackground()), Velocity(VelocityChartBackground()) {
    Orbit.DrawOrbitLabels();
}

void RunCharts::Started(const StartValues& start) { Velocity.BeginVelocityCurve(start.PenRow); }

// The readout texts go unused here, and the pixels returned by PlotOrbitSample are dropped.
void RunCharts::Sample(const SimState& s, const ReadoutTexts&) {
    Orbit.PlotOrbitSample(s);
    Velocity.ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
}

}  // namespace raumsonde
