// The chart pictures as the charts draw on them, without Qt: the same pixels
// as the built-in PNG pictures, and the orbit names where and as the chart
// shows them.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <vector>

#include "chart_pictures.h"
#include "picture_probe.h"
#include "pictures.h"

namespace {

using raumsonde::BuiltInChartPictures;
using raumsonde::RgbImage;

int PixelsDiffering(const QImage& png, const RgbImage& data) {
    int n = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const raumsonde::Rgb c = data.At(x, y);
            n += !(At(png, x, y) == Rgb{c.R, c.G, c.B});
        }
    return n;
}

TEST(ChartData, BackgroundsAreThePngPictures) {
    const QImage orbit = raumsonde::OrbitChartBackground();
    const QImage velocity = raumsonde::VelocityChartBackground();
    ASSERT_EQ(BuiltInChartPictures().Orbit.Width(), orbit.width());
    ASSERT_EQ(BuiltInChartPictures().Orbit.Height(), orbit.height());
    ASSERT_EQ(BuiltInChartPictures().Velocity.Width(), velocity.width());
    ASSERT_EQ(BuiltInChartPictures().Velocity.Height(), velocity.height());
    EXPECT_EQ(PixelsDiffering(orbit, BuiltInChartPictures().Orbit), 0);
    EXPECT_EQ(PixelsDiffering(velocity, BuiltInChartPictures().Velocity), 0);
}

struct LabelCase {
    const char* text;
    QPoint topLeft;
};
const LabelCase kLabels[] = {{"Erdbahn", {930, 280}}, {"Jupiterbahn", {910, 392}}, {"Plutobahn", {65, 460}}};

// The cell each name should get: its full advance and the font's full
// height in DejaVu Sans at 13 px.
QRect ExpectedCell(const LabelCase& label) {
    static const QFont font = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(RAUMSONDE_FONT_DIR "/DejaVuSans.ttf"));
        QFont f(QFontDatabase::applicationFontFamilies(id).value(0));
        f.setPixelSize(13);
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }();
    QImage device(1, 1, QImage::Format_RGB888);
    const QFontMetrics metrics(font, &device);
    return {label.topLeft, QSize(metrics.horizontalAdvance(QString::fromUtf8(label.text)), metrics.height())};
}

TEST(ChartData, EachNameSitsOnAnOpaqueWhiteCellAtItsPoint) {
    // On grey every pixel the names set shows. Trail pixels at each cell's
    // corners must vanish under the cell; one just outside must stay.
    constexpr raumsonde::Rgb grey{128, 128, 128}, black{0, 0, 0}, white{255, 255, 255};
    RgbImage picture(1000, 500, grey);
    for (const LabelCase& label : kLabels) {
        const QRect cell = ExpectedCell(label);
        for (const QPoint p : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight(),
                               cell.topLeft() - QPoint(1, 0)})
            picture.Set(p.x(), p.y(), black);
    }
    BuiltInChartPictures().OrbitLabels.ApplyTo(picture);
    // The same names on plain white, nothing beneath them.
    const RgbImage onWhite = BuiltInChartPictures().OrbitLabels.ToImage(white);

    for (const LabelCase& label : kLabels) {
        SCOPED_TRACE(label.text);
        const QRect cell = ExpectedCell(label);
        EXPECT_GE(cell.height(), 15);  // ascent plus descent, more than the 13-px em
        QRect whiteBox;
        int ink = 0, overhang = 0;
        const QRect around = cell.adjusted(-20, -20, 20, 20) & QRect(0, 0, 1000, 500);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const raumsonde::Rgb c = picture.At(x, y);
                if (c == white) whiteBox |= QRect(x, y, 1, 1);
                if (cell.contains(x, y)) {
                    // Whatever lay beneath is gone: exactly the names on white.
                    ASSERT_TRUE(c == onWhite.At(x, y)) << "at " << x << "," << y;
                    ink += c == black;
                } else if (!(c == grey) && QPoint(x, y) != cell.topLeft() - QPoint(1, 0)) {
                    // A glyph may reach past its cell (the hook of "J"), in ink only.
                    EXPECT_TRUE(c == black) << "at " << x << "," << y;
                    ++overhang;
                }
            }
        }
        EXPECT_EQ(whiteBox, cell);
        EXPECT_GT(ink, 40);  // the glyphs are there
        EXPECT_LE(overhang, 4);
        EXPECT_TRUE(picture.At(cell.left() - 1, cell.top()) == black) << "the trail outside the cell stays";
    }
    // Nothing at all away from the three names.
    std::vector<QRect> near;
    for (const LabelCase& label : kLabels) near.push_back(ExpectedCell(label).adjusted(-20, -20, 20, 20));
    int elsewhere = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) {
            const bool isNear = near[0].contains(x, y) || near[1].contains(x, y) || near[2].contains(x, y);
            elsewhere += !isNear && !(picture.At(x, y) == grey);
        }
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
