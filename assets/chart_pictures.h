// The chart pictures every program draws on, without Qt: the two clean
// backgrounds and the orbit names, as the picture generator drew them at
// build time (the same pixels as the PNG files it writes beside them).
#pragma once

#include "chart_picture.h"

namespace raumsonde {

// BuiltInChartPictures — decoded once, on the first call.
// Returns: both backgrounds 1000 × 500; the orbit names as a layer of that
// size that sets the pixels of their cells and glyphs only.
const ChartPictures& BuiltInChartPictures();

}  // namespace raumsonde
