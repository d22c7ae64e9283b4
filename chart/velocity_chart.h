// The velocity chart: its picture with the runs' speed curves, the clean
// copy it is restored from, and the pen where the next segment starts.
#pragma once

#include "chart_line.h"
#include "chart_picture.h"
#include "pixel_mapping.h"
#include "rgb_image.h"

namespace raumsonde {

// Column of the probe's launch distance, 1.496e11 m: where every curve starts.
inline constexpr int VelocityCurveStartColumn = 93;

class VelocityChart {
public:
    // The picture starts as a copy of `background` (kept as the clean copy;
    // a null background gives a white picture), with the pen at (0, 0).
    explicit VelocityChart(RgbImage background);

    const RgbImage& Picture() const { return picture_; }
    // The clean copy; drawing never changes it. Null once released.
    const RgbImage& Background() const { return background_; }
    // The pen belongs to the picture, not to a run: nested runs share it.
    Pixel PenPosition() const { return pen_; }

    // BeginVelocityCurve — pen to (93, penRow); draws nothing.
    void BeginVelocityCurve(int penRow);
    // ExtendVelocityCurve — a black segment from the pen to the sample's
    // VelocityPixel, end pixel left for the next segment; the pen moves there.
    // Throws: SimError InvalidOperation from the mapping, changing nothing.
    void ExtendVelocityCurve(Extended sunDistance, Extended probeSpeed);
    // RestoreVelocityChart — a fresh copy of the clean copy (white once that
    // is released), pen back at (0, 0).
    void RestoreVelocityChart();
    // Drops the clean copy, as the program does at "Ende".
    void ReleaseBackground();

private:
    RgbImage background_;
    RgbImage picture_;
    Pixel pen_{0, 0};
};

}  // namespace raumsonde
