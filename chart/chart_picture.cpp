/*
 * Builds a white picture of ChartWidth by ChartHeight pixels, filled with kChartWhite.
 */
#include "chart_picture.h"

namespace raumsonde {

RgbImage BlankChartPicture() { return RgbImage(ChartWidth, ChartHeight, kChartWhite); }

}  // namespace raumsonde
