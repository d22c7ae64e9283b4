/*
 * Keeps an RGB888 copy of the background and a picture made from it, on which a black curve is
 * drawn point by point from a pen position; restoring rebuilds the picture from the kept copy.
 */
#include "velocity_chart.h"

#include "chart_picture.h"

namespace raumsonde {

VelocityChart::VelocityChart(const QImage& background)
    : background_(background.convertToFormat(QImage::Format_RGB888)), picture_(ChartPictureFrom(background_)) {}

void VelocityChart::BeginVelocityCurve(int penRow) { pen_ = {VelocityCurveStartColumn, penRow}; }

void VelocityChart::ExtendVelocityCurve(Extended sunDistance, Extended probeSpeed) {
    const Pixel point = VelocityPixel(sunDistance, probeSpeed);
    DrawLineExcludingEnd(picture_, pen_, point, qRgb(0, 0, 0));
    // The end becomes the next segment's start, so successive calls join into one curve.
    pen_ = point;
}

void VelocityChart::RestoreVelocityChart() {
    // Needs the background, so it must come before ReleaseBackground.
    picture_ = ChartPictureFrom(background_);
    pen_ = {0, 0};
}

void VelocityChart::ReleaseBackground() { background_ = QImage(); }

}  // namespace raumsonde
