/*
 * Builds the white chart-sized 24-bit fallback picture.
 */
#include "chart_picture.h"

namespace raumsonde {

QImage BlankChartPicture() {
    QImage picture(ChartWidth, ChartHeight, QImage::Format_RGB888);
    picture.fill(Qt::white);
    return picture;
}

}  // namespace raumsonde
