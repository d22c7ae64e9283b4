// The two charts as one more sink of a recorded run: what the window would
// have drawn by the run's end, for the runner's pictures and the browser.
#pragma once

#include "chart_picture.h"
#include "orbit_chart.h"
#include "recorded_run.h"
#include "velocity_chart.h"

namespace raumsonde {

class RunCharts final : public SampleSink {
public:
    // The charts on `pictures`, with the orbit names written as the window
    // writes them at start.
    explicit RunCharts(const ChartPictures& pictures);

    // The curve begins where the window begins it; each sample sets the
    // trail pixel and extends the curve (the markers never enter a picture).
    void Started(const StartValues& start) override;
    void Sample(const SimState& s, const ReadoutTexts& texts) override;

    OrbitChart Orbit;
    VelocityChart Velocity;
};

}  // namespace raumsonde
