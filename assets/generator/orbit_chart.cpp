#include <QPoint>

#include "charts.h"
#include "constants.h"
#include "raster.h"

namespace raumsonde::generator {

namespace {

// All circles share one centre, (948.5, 249.5), given in half pixels: 1.5 px
// left of and 0.5 px above the pixel the Sun's position maps to, (950, 250).
constexpr int OrbitCentreX2 = 1897, OrbitCentreY2 = 499;
constexpr int SunRadius2 = 9;         // 4.5 px: a 10 × 10 disc, columns 944–953
constexpr int EarthRadius2 = 51;      // 25.5 px ≈ 1.496e11 m at 1.726496218e-10 px/m
constexpr int JupiterRadius2 = 275;   // 137.5 px ≈ 8.0036e11 m
constexpr int PlutoRadius2 = 1699;    // 849.5 px ≈ 4.920e12 m, just inside the auto-pause distance
constexpr int BorderColumn = ChartWidth - 1;

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb SunYellow = qRgb(255, 255, 0);
constexpr QRgb OrbitGrey = qRgb(128, 128, 128);
constexpr QRgb BorderGrey = qRgb(69, 69, 69);

void DrawOrbit(QImage& chart, int radius2) {
    for (const QPoint& p : CirclePixels(OrbitCentreX2, OrbitCentreY2, radius2))
        SetPixel(chart, p.x(), p.y(), OrbitGrey);
}

}  // namespace

QImage DrawOrbitChart() {
    QImage chart(ChartWidth, ChartHeight, QImage::Format_RGB888);
    chart.fill(White);
    // Only the left part of Pluto's circle falls inside the picture: it enters
    // at the top near column 136 and leaves at the bottom there.
    DrawOrbit(chart, PlutoRadius2);
    DrawOrbit(chart, JupiterRadius2);
    DrawOrbit(chart, EarthRadius2);
    FilledCircle(chart, OrbitCentreX2, OrbitCentreY2, SunRadius2, Black, SunYellow);
    // Drawn last: Jupiter's circle runs into the border column and is cut there.
    VerticalLine(chart, BorderColumn, 0, ChartHeight - 1, BorderGrey);
    return chart;
}

}  // namespace raumsonde::generator
