#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <stdexcept>
#include <string>

#include "charts.h"
#include "constants.h"
#include "ink.h"
#include "raster.h"

namespace raumsonde::generator {

namespace {

// Axes. The speed axis overshoots the distance axis downwards and the distance
// axis starts left of the speed axis, so they cross rather than meet.
constexpr int SpeedAxisColumn = 66, SpeedAxisTop = 1, SpeedAxisBottom = 475;
// The distance axis is the row of 0 m/s.
constexpr int DistanceAxisRow = VelocityZeroSpeedRow, DistanceAxisLeft = 51, DistanceAxisRight = 996;

constexpr int SpeedTickLeft = 59;       // ticks end at column 65, next to the axis
constexpr int LongSpeedTickLeft = 58;   // the topmost tick is one pixel longer
constexpr int DistanceTickTop = 468, DistanceTickBottom = 474;
constexpr int GridLeft = 68, GridRight = 996;

struct Mark {
    const char* label;
    int position;  // row of a speed mark, column of a distance mark
};

// 50 px per 5 km/s up from row 467 to 25 km/s; the marks from 30 km/s up sit
// one row higher than that rule.
constexpr std::array<Mark, 9> SpeedMarks{{{"5", 417}, {"10", 367}, {"15", 317}, {"20", 267},
                                          {"25", 217}, {"30", 166}, {"35", 116}, {"40", 66},
                                          {"45", 16}}};
// 26.11 px per AU from column 66, rounded.
constexpr std::array<Mark, 7> DistanceMarks{{{"5", 197}, {"10", 327}, {"15", 458}, {"20", 588},
                                             {"25", 719}, {"30", 849}, {"35", 980}}};

constexpr int LabelDigitPixels = 18;   // DejaVu Sans at 18 px: digits 13 px high, unsmoothed
constexpr int DigitHeight = 13;
constexpr int SpeedLabelRight = 53;    // right-aligned labels end here
constexpr int DistanceLabelTop = 479;

// The unit boxes, inclusive: "km/s" is set larger than the digits and
// condensed so that it fills its box between the labels "45" and "40".
const QRect SpeedUnitBox(QPoint(7, 32), QPoint(47, 49));
const QRect DistanceUnitBox(QPoint(912, 483), QPoint(935, 495));
constexpr int SpeedUnitPixels = 21, SpeedUnitStretch = 91;  // 41 × 18 px of ink

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb GridGrey = qRgb(219, 219, 219);

void RequireHeight(const Ink& ink, const char* text, int height) {
    if (ink.size.height() != height)
        throw std::runtime_error(std::string("label \"") + text + "\" is " +
                                 std::to_string(ink.size.height()) + " px high, not " +
                                 std::to_string(height));
}

void StampInBox(QImage& chart, const Ink& ink, const char* text, const QRect& box) {
    if (ink.size != box.size())
        throw std::runtime_error(std::string("label \"") + text + "\" is " +
                                 std::to_string(ink.size.width()) + " × " +
                                 std::to_string(ink.size.height()) + " px, its box " +
                                 std::to_string(box.width()) + " × " + std::to_string(box.height()));
    StampInk(chart, ink, box.topLeft(), Black);
}

}  // namespace

QImage DrawVelocityChart(const PictureFonts& fonts) {
    QImage chart(ChartWidth, ChartHeight, QImage::Format_RGB888);
    chart.fill(White);

    // Gridlines first: the axis and the ticks are drawn over their ends.
    for (const Mark& mark : SpeedMarks) {
        if (mark.position != SpeedMarks.back().position)
            HorizontalLine(chart, GridLeft, GridRight, mark.position, GridGrey);
    }
    VerticalLine(chart, SpeedAxisColumn, SpeedAxisTop, SpeedAxisBottom, Black);
    HorizontalLine(chart, DistanceAxisLeft, DistanceAxisRight, DistanceAxisRow, Black);

    const QFont digits = PixelFont(fonts.sans, LabelDigitPixels);
    for (const Mark& mark : SpeedMarks) {
        const int tickLeft =
            mark.position == SpeedMarks.back().position ? LongSpeedTickLeft : SpeedTickLeft;
        HorizontalLine(chart, tickLeft, SpeedAxisColumn - 1, mark.position, Black);

        const Ink ink = RenderInk(QString::fromLatin1(mark.label), digits);
        RequireHeight(ink, mark.label, DigitHeight);
        StampInk(chart, ink,
                 QPoint(SpeedLabelRight - ink.size.width() + 1, mark.position - DigitHeight / 2),
                 Black);
    }
    for (const Mark& mark : DistanceMarks) {
        VerticalLine(chart, mark.position, DistanceTickTop, DistanceTickBottom, Black);

        const Ink ink = RenderInk(QString::fromLatin1(mark.label), digits);
        RequireHeight(ink, mark.label, DigitHeight);
        StampInk(chart, ink, QPoint(mark.position - (ink.size.width() - 1) / 2, DistanceLabelTop),
                 Black);
    }

    QFont speedUnit = PixelFont(fonts.sans, SpeedUnitPixels);
    speedUnit.setStretch(SpeedUnitStretch);
    StampInBox(chart, RenderInk(QStringLiteral("km/s"), speedUnit), "km/s", SpeedUnitBox);
    StampInBox(chart, RenderInk(QStringLiteral("AU"), digits), "AU", DistanceUnitBox);
    return chart;
}

}  // namespace raumsonde::generator
