// What the two chart pictures have in common, and what they start from.
#pragma once

#include "constants.h"
#include "picture_layer.h"
#include "rgb_image.h"

namespace raumsonde {

// A white chart picture: what a chart shows once its clean copy is gone, or
// when it was given none.
RgbImage BlankChartPicture();

// The picture a chart starts from or is restored to: a copy of `clean`, or
// white when there is no clean copy.
inline RgbImage ChartPictureFrom(const RgbImage& clean) { return clean.IsNull() ? BlankChartPicture() : clean; }

// The pictures the charts are drawn on: the two clean backgrounds and the
// orbit names, which the picture generator sets in their font at build time
// so that drawing them needs none.
struct ChartPictures {
    RgbImage Orbit;
    RgbImage Velocity;
    PictureLayer OrbitLabels;
};

}  // namespace raumsonde
