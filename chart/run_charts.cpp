/*
 * Passes a recorded run to the two charts: the curve starts at start, and each sample adds a trail
 * pixel and a curve segment.
 */
#include "run_charts.h"

namespace raumsonde {

RunCharts::RunCharts(const ChartPictures& pictures)
    : Orbit(pictures.Orbit, pictures.OrbitLabels), Velocity(pictures.Velocity) {
    Orbit.DrawOrbitLabels();
}

void RunCharts::Started(const StartValues& start) { Velocity.BeginVelocityCurve(start.PenRow); }

void RunCharts::Sample(const SimState& s, const ReadoutTexts&) {
    Orbit.PlotOrbitSample(s);
    Velocity.ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
}

}  // namespace raumsonde
