// What the two chart pictures have in common.
#pragma once

#include <QImage>

#include "constants.h"

namespace raumsonde {

// A white 24-bit chart picture: what a chart shows once its clean copy is
// gone, or when it was given none.
QImage BlankChartPicture();

// The picture a chart starts from or is restored to: a copy of `clean`
// (pixels shared until drawn on), or white when there is no clean copy.
inline QImage ChartPictureFrom(const QImage& clean) { return clean.isNull() ? BlankChartPicture() : clean; }

}  // namespace raumsonde
