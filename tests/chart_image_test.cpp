// The charts in Qt's terms: their pixels as images, unchanged, and the
// markers painted by a QPainter exactly as the spans say.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "chart_image.h"
#include "chart_pictures.h"
#include "orbit_chart.h"
#include "velocity_chart.h"

namespace raumsonde {
namespace {

QRgb AsQRgb(Rgb c) { return qRgb(c.R, c.G, c.B); }

TEST(ChartImage, ShowsEveryPixelAsItIs) {
    // The velocity chart with a curve: black, white and the grid's grey.
    VelocityChart chart(BuiltInChartPictures().Velocity);
    chart.BeginVelocityCurve(7);
    chart.ExtendVelocityCurve(Extended(3e12), Extended(20000));
    const RgbImage& picture = chart.Picture();
    const QImage view = ChartImageView(picture);
    const QImage copy = ChartImage(picture);
    ASSERT_EQ(view.size(), QSize(picture.Width(), picture.Height()));
    EXPECT_EQ(view.format(), QImage::Format_RGB888);
    EXPECT_EQ(copy, view);
    int differing = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) differing += view.pixel(x, y) != AsQRgb(picture.At(x, y));
    EXPECT_EQ(differing, 0);
    // The view shows the chart's own pixels; the copy keeps what it had.
    chart.ExtendVelocityCurve(Extended(4e12), Extended(10000));
    EXPECT_NE(ChartImageView(chart.Picture()), copy);
    EXPECT_TRUE(ChartImage(RgbImage()).isNull());
}

TEST(ChartImage, MarkersArePaintedAsTheirSpans) {
    const Pixel earth{950, 250};
    for (const Pixel jupiter : std::vector<Pixel>{{900, 200}, {998, 200}, {900, 1}, {INT32_MAX, INT32_MIN}}) {
        QImage surface(ChartWidth, ChartHeight, QImage::Format_RGB888);
        surface.fill(Qt::white);
        {
            QPainter painter(&surface);
            painter.setRenderHint(QPainter::Antialiasing, true);  // must not matter
            PaintOrbitMarkers(painter, earth, jupiter);
        }
        QImage expected(ChartWidth, ChartHeight, QImage::Format_RGB888);
        expected.fill(Qt::white);
        for (const MarkerSpan& span : ClippedMarkerSpans(earth, jupiter))
            for (auto x = span.Left; x <= span.Right; ++x)
                expected.setPixel(static_cast<int>(x), static_cast<int>(span.Row), AsQRgb(span.Colour));
        EXPECT_EQ(surface, expected) << "Jupiter at " << jupiter.x << "," << jupiter.y;
    }
}

}  // namespace
}  // namespace raumsonde
