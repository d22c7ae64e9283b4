/*
 * Holds the velocity chart's picture, its clean copy and the pen. BeginVelocityCurve places the
 * pen. Each ExtendVelocityCurve maps the sample first, then draws from the pen to that pixel and
 * moves the pen there, so each segment begins where the last one ended.
 */
#include "velocity_chart.h"

#include <utility>

namespace raumsonde {

VelocityChart::VelocityChart(RgbImage background)
    : background_(std::move(background)), picture_(ChartPictureFrom(background_)) {}

void VelocityChart::BeginVelocityCurve(int penRow) { pen_ = {VelocityCurveStartColumn, penRow}; }

void VelocityChart::ExtendVelocityCurve(Extended sunDistance, Extended probeSpeed) {
    const Pixel point = VelocityPixel(sunDistance, probeSpeed);
    DrawLineExcludingEnd(picture_, pen_, point, kChartBlack);
    pen_ = point;
}

void VelocityChart::RestoreVelocityChart() {
    picture_ = ChartPictureFrom(background_);
    pen_ = {0, 0};
}

void VelocityChart::ReleaseBackground() { background_ = RgbImage(); }

}  // namespace raumsonde
