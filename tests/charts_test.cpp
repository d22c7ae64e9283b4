// Drawing on the two chart pictures: trail, orbit names, markers, curves,
// and the clean copies they are restored from.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <string>
#include <vector>

#include "chart_test_support.h"
#include "errors.h"
#include "orbit_chart.h"
#include "pictures.h"
#include "velocity_chart.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using namespace testing_support;

// A state whose probe maps to the orbit chart pixel p (Earth and Jupiter at
// the Sun, where they harm no test).
SimState ProbeAt(Pixel p) {
    SimState s;
    s.ProbeX = (p.x - 950) / OrbitScale;
    s.ProbeY = (250 - p.y) / OrbitScale;
    EXPECT_EQ(OrbitPixel(s.ProbeX, s.ProbeY), p);
    return s;
}

// ---------------------------------------------------------------- trail

TEST(OrbitChartTrail, SetsOnePixelInsideAndNoneOutside) {
    struct Case {
        const char* where;
        Pixel probe;
        bool drawn;
    };
    const Case cases[] = {
        {"inside", {500, 250}, true},
        {"top left corner", {0, 0}, true},
        {"bottom right corner", {999, 499}, true},
        {"left of the chart", {-1, 250}, false},
        {"right of the chart", {1000, 250}, false},
        {"above the chart", {500, -1}, false},
        {"below the chart", {500, 500}, false},
        {"far away", {-2000000000, 2000000000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        OrbitChart chart(Filled(kWhite));
        const OrbitChart::SamplePixels pixels = chart.PlotOrbitSample(ProbeAt(c.probe));
        EXPECT_EQ(pixels.Probe, c.probe);
        EXPECT_EQ(pixels.Earth, (Pixel{950, 250}));
        const std::vector<Pixel> changed = Differences(chart.Picture(), Filled(kWhite));
        if (c.drawn) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0], c.probe);
            EXPECT_EQ(At(chart.Picture(), c.probe), kBlack);
        } else {
            EXPECT_TRUE(changed.empty());
        }
    }
}

TEST(OrbitChartTrail, ReturnsThePlanetsPixelsAndComesBackIntoRange) {
    OrbitChart chart(Filled(kWhite));
    SimState s = ProbeAt({-5, 100});
    s.EarthX = 1.496e11;
    s.JupiterY = -8.0036e11;
    const OrbitChart::SamplePixels pixels = chart.PlotOrbitSample(s);
    EXPECT_EQ(pixels.Earth, (Pixel{976, 250}));
    EXPECT_EQ(pixels.Jupiter, (Pixel{950, 388}));
    chart.PlotOrbitSample(ProbeAt({3, 100}));
    EXPECT_EQ(Differences(chart.Picture(), Filled(kWhite)), (std::vector<Pixel>{{3, 100}}));
}

TEST(OrbitChartTrail, TwoSamplesOnOnePixelLeaveOnePixel) {
    OrbitChart chart(Filled(kWhite));
    SimState s = ProbeAt({700, 300});
    chart.PlotOrbitSample(s);
    s.ProbeX += X(0.3L) / OrbitScale;  // a third of a pixel on: same pixel
    chart.PlotOrbitSample(s);
    EXPECT_EQ(Differences(chart.Picture(), Filled(kWhite)), (std::vector<Pixel>{{700, 300}}));
}

TEST(OrbitChartTrail, MappingFailureDrawsNothing) {
    OrbitChart chart(Filled(kWhite));
    SimState s = ProbeAt({500, 250});
    s.JupiterX = 1e300;  // beyond 64 bits of pixels: the sample fails as a whole
    EXPECT_THROW(chart.PlotOrbitSample(s), SimError);
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
}

// ---------------------------------------------------------------- clean copy

TEST(OrbitChartRestore, CleanCopyNeverChangesAndComesBackBitForBit) {
    const QImage clean = OrbitChartBackground();
    const QImage reference = clean.copy();
    OrbitChart chart(clean);
    for (int round = 0; round < 2; ++round) {
        chart.DrawOrbitLabels();
        for (int x = 100; x < 990; x += 7) chart.PlotOrbitSample(ProbeAt({x, 240 + x % 30}));
        EXPECT_NE(chart.Picture(), reference);
        EXPECT_EQ(chart.Background(), reference);
        chart.RestoreOrbitChart();
        EXPECT_EQ(chart.Picture(), reference);
        EXPECT_EQ(chart.Picture().format(), QImage::Format_RGB888);
    }
    EXPECT_EQ(clean, reference);
}

TEST(OrbitChartRestore, AfterReleaseRestoreGivesWhite) {
    OrbitChart chart(OrbitChartBackground());
    chart.PlotOrbitSample(ProbeAt({500, 250}));
    const QImage before = chart.Picture().copy();
    chart.ReleaseBackground();
    EXPECT_TRUE(chart.Background().isNull());
    EXPECT_EQ(chart.Picture(), before);  // releasing alone changes nothing on screen
    chart.RestoreOrbitChart();
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
    chart.DrawOrbitLabels();  // the names then go onto white
    EXPECT_NE(chart.Picture(), Filled(kWhite));
}

// ---------------------------------------------------------------- labels

struct LabelCase {
    const char* text;
    Pixel topLeft;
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
    return {label.topLeft.x, label.topLeft.y, metrics.horizontalAdvance(QString::fromUtf8(label.text)),
            metrics.height()};
}

TEST(OrbitChartLabels, EachNameSitsOnAnOpaqueWhiteCellAtItsPoint) {
    // On grey every pixel the labels touch shows. Trail pixels at each
    // cell's corners must vanish under the cell; one just outside must stay.
    OrbitChart chart(Filled(kGrey));
    for (const LabelCase& label : kLabels) {
        const QRect cell = ExpectedCell(label);
        for (const QPoint p : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight(),
                               cell.topLeft() - QPoint(1, 0)}) {
            chart.PlotOrbitSample(ProbeAt({p.x(), p.y()}));
        }
    }
    chart.DrawOrbitLabels();
    // The same names on plain white, nothing beneath them.
    OrbitChart onWhite(Filled(kWhite));
    onWhite.DrawOrbitLabels();

    const QImage& picture = chart.Picture();
    for (const LabelCase& label : kLabels) {
        SCOPED_TRACE(label.text);
        const QRect cell = ExpectedCell(label);
        EXPECT_GE(cell.height(), 15);  // ascent plus descent, more than the 13-px em
        QRect white;
        int ink = 0, overhang = 0;
        const QRect around = cell.adjusted(-20, -20, 20, 20) & picture.rect();
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const QRgb c = At(picture, {x, y});
                if (c == kWhite) white |= QRect(x, y, 1, 1);
                if (cell.contains(x, y)) {
                    // Whatever lay beneath is gone: exactly the names on white.
                    ASSERT_EQ(c, At(onWhite.Picture(), {x, y})) << "at " << x << "," << y;
                    ink += c == kBlack;
                } else if (c != kGrey && QPoint(x, y) != cell.topLeft() - QPoint(1, 0)) {
                    // A glyph may reach past its cell (the hook of "J"), in ink only.
                    EXPECT_EQ(c, kBlack) << "at " << x << "," << y;
                    EXPECT_EQ(At(onWhite.Picture(), {x, y}), kBlack) << "at " << x << "," << y;
                    ++overhang;
                }
            }
        }
        EXPECT_EQ(white, cell);
        EXPECT_GT(ink, 40);  // the glyphs are there
        EXPECT_LE(overhang, 4);
        EXPECT_EQ(At(picture, {cell.left() - 1, cell.top()}), kBlack) << "the trail outside the cell stays";
    }
}

TEST(OrbitChartLabels, TwiceIsOnceAndRestoreRemovesThem) {
    OrbitChart chart(OrbitChartBackground());
    for (int x = 60; x < 999; x += 3) chart.PlotOrbitSample(ProbeAt({x, 286}));
    chart.DrawOrbitLabels();
    const QImage once = chart.Picture().copy();
    chart.DrawOrbitLabels();
    EXPECT_EQ(chart.Picture(), once);
    chart.RestoreOrbitChart();
    EXPECT_EQ(chart.Picture(), OrbitChartBackground());
}

// ---------------------------------------------------------------- markers

// A marker drawn as text: '#' outline, 'o' fill, '.' untouched.
std::vector<std::string> Drawn(const std::vector<MarkerSpan>& spans, Pixel centre, int half) {
    std::vector<std::string> rows(2 * half, std::string(2 * half, '.'));
    const std::int64_t left = std::int64_t{centre.x} - half;
    const std::int64_t top = std::int64_t{centre.y} - half;
    for (const MarkerSpan& span : spans) {
        for (std::int64_t x = span.Left; x <= span.Right; ++x) {
            const std::int64_t row = span.Row - top;
            const std::int64_t column = x - left;
            EXPECT_TRUE(row >= 0 && row < 2 * half && column >= 0 && column < 2 * half)
                << "pixel outside the box: " << x << "," << span.Row;
            if (row < 0 || row >= 2 * half || column < 0 || column >= 2 * half) continue;
            char& cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            EXPECT_EQ(cell, '.') << "pixel drawn twice: " << x << "," << span.Row;
            cell = span.Colour == MarkerOutline ? '#' : span.Colour == MarkerFill ? 'o' : '?';
        }
    }
    return rows;
}

TEST(OrbitMarkers, DiscsCoverTheirBoxesExactly) {
    struct Case {
        const char* planet;
        Pixel centre;
        int half;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Earth", {950, 250}, EarthMarkerHalfSize,
         {".####.",  //
          "#oooo#",  //
          "#oooo#",  //
          "#oooo#",  //
          "#oooo#",  //
          ".####."}},
        {"Jupiter", {812, 250}, JupiterMarkerHalfSize,
         {"..####..",  //
          ".#oooo#.",  //
          "#oooooo#",  //
          "#oooooo#",  //
          "#oooooo#",  //
          "#oooooo#",  //
          ".#oooo#.",  //
          "..####.."}},
        // Far-away centres need no care from the caller.
        {"Jupiter far away", {INT32_MIN, INT32_MAX}, JupiterMarkerHalfSize,
         {"..####..", ".#oooo#.", "#oooooo#", "#oooooo#", "#oooooo#", "#oooooo#", ".#oooo#.", "..####.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet);
        EXPECT_EQ(Drawn(MarkerDisc(c.centre, c.half), c.centre, c.half), c.expected);
    }
    EXPECT_EQ(MarkerFill, qRgb(64, 64, 64));
    EXPECT_EQ(MarkerOutline, qRgb(0, 0, 0));
}

TEST(OrbitMarkers, PaintingMatchesTheDiscsAndClipsAtTheEdge) {
    struct Case {
        const char* where;
        Pixel jupiter;
        int jupiterPixels;  // of the 52 of a whole disc
    };
    const Case cases[] = {
        {"whole", {900, 200}, 52},
        {"cut at the right edge", {998, 200}, 4 + 5 + 4 * 6 + 5 + 4},  // columns 994 to 999 of 994 to 1001
        {"wholly beyond the right edge", {1004, 200}, 0},
        {"cut at the top", {900, 1}, 8 + 8 + 8 + 6 + 4},  // rows 0 to 4 of −3 to 4
        {"far away", {INT32_MAX, INT32_MIN}, 0},
    };
    const Pixel earth{950, 250};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QImage surface = Filled(kWhite);
        {
            QPainter painter(&surface);
            painter.setRenderHint(QPainter::Antialiasing, true);  // must not matter
            PaintOrbitMarkers(painter, earth, c.jupiter);
        }
        // Expected: every disc pixel that lies on the chart, in its colour.
        QImage expected = Filled(kWhite);
        int jupiterPixels = 0;
        for (const auto& [centre, half] : {std::pair{earth, EarthMarkerHalfSize}, std::pair{c.jupiter, JupiterMarkerHalfSize}}) {
            for (const MarkerSpan& span : MarkerDisc(centre, half)) {
                for (std::int64_t x = span.Left; x <= span.Right; ++x) {
                    if (x < 0 || x >= ChartWidth || span.Row < 0 || span.Row >= ChartHeight) continue;
                    expected.setPixel(static_cast<int>(x), static_cast<int>(span.Row), span.Colour);
                    jupiterPixels += half == JupiterMarkerHalfSize;
                }
            }
        }
        EXPECT_EQ(Differences(surface, expected), std::vector<Pixel>{});
        EXPECT_EQ(jupiterPixels, c.jupiterPixels);
    }
}

// ---------------------------------------------------------------- velocity chart

// Distance and speed that map to velocity chart pixel p.
struct VelocitySample {
    Extended distance, speed;
};
VelocitySample SampleAt(Pixel p) {
    const VelocitySample s{(p.x - 67) / VelocityDistanceScale, (467 - p.y) / VelocitySpeedScale};
    EXPECT_EQ(VelocityPixel(s.distance, s.speed), p);
    return s;
}

void Extend(VelocityChart& chart, Pixel to) {
    const VelocitySample s = SampleAt(to);
    chart.ExtendVelocityCurve(s.distance, s.speed);
}

int BlackPixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) n += At(picture, {x, y}) == kBlack;
    }
    return n;
}

TEST(VelocityChartCurve, BeginDrawsNothingAndSamplesOnThePenDrawNothing) {
    VelocityChart chart(VelocityChartBackground());
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
    chart.BeginVelocityCurve(41);
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 41}));
    EXPECT_EQ(chart.Picture(), VelocityChartBackground());
    Extend(chart, {93, 41});
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 41}));
    EXPECT_EQ(chart.Picture(), VelocityChartBackground());
}

TEST(VelocityChartCurve, EachSegmentLeavesItsEndForTheNext) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    Extend(chart, {120, 40});
    EXPECT_EQ(chart.PenPosition(), (Pixel{120, 40}));
    EXPECT_EQ(At(chart.Picture(), {93, 7}), kBlack);
    EXPECT_EQ(At(chart.Picture(), {120, 40}), kWhite);
    EXPECT_EQ(BlackPixels(chart.Picture()), 33);
    Extend(chart, {150, 60});
    EXPECT_EQ(At(chart.Picture(), {120, 40}), kBlack);
    EXPECT_EQ(BlackPixels(chart.Picture()), 33 + 30);
}

TEST(VelocityChartCurve, TwoRunsLeaveTwoCurvesFromColumn93) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    Extend(chart, {120, 40});
    Extend(chart, {150, 60});
    chart.BeginVelocityCurve(41);  // the next run: not from where the last one ended
    Extend(chart, {110, 80});
    EXPECT_EQ(At(chart.Picture(), {93, 7}), kBlack);
    EXPECT_EQ(At(chart.Picture(), {93, 41}), kBlack);
    EXPECT_EQ(At(chart.Picture(), {150, 60}), kWhite);  // the first run's end was never painted
    EXPECT_EQ(BlackPixels(chart.Picture()), 33 + 30 + 39);
}

TEST(VelocityChartCurve, PenOffThePictureDrawsTheVisiblePart) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(-100);  // a launch faster than 56750 m/s
    Extend(chart, {100, 10});
    // 110 rows from −100 to 9; rows 0 to 9 are on the picture.
    EXPECT_EQ(BlackPixels(chart.Picture()), 10);
    for (int y = 0; y < 10; ++y) {
        int inRow = 0;
        for (int x = 93; x <= 100; ++x) inRow += At(chart.Picture(), {x, y}) == kBlack;
        EXPECT_EQ(inRow, 1) << "row " << y;
    }
}

TEST(VelocityChartCurve, MappingFailureChangesNothing) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    EXPECT_THROW(chart.ExtendVelocityCurve(0, X(1e30L)), SimError);
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 7}));
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
}

TEST(VelocityChartRestore, CleanCopyBackPenHomeWhiteAfterRelease) {
    const QImage clean = VelocityChartBackground();
    const QImage reference = clean.copy();
    VelocityChart chart(clean);
    chart.BeginVelocityCurve(7);
    Extend(chart, {400, 300});
    Extend(chart, {900, 450});
    EXPECT_NE(chart.Picture(), reference);
    EXPECT_EQ(chart.Background(), reference);
    chart.RestoreVelocityChart();
    EXPECT_EQ(chart.Picture(), reference);
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
    Extend(chart, {5, 5});  // from the restored pen at (0, 0)
    EXPECT_EQ(At(chart.Picture(), {0, 0}), kBlack);
    EXPECT_EQ(chart.Background(), reference);
    EXPECT_EQ(clean, reference);

    chart.ReleaseBackground();
    chart.RestoreVelocityChart();
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
}

}  // namespace
}  // namespace raumsonde
