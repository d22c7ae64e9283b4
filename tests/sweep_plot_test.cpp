// The sweep's picture: where the curves are drawn, where they break, and
// the presets' speeds.
#include <gtest/gtest.h>

#include <cmath>

#include "sweep_plot.h"

namespace raumsonde {
namespace {

// How many pixels within `halfWidth` columns of x and between the rows
// `top` and `bottom` have exactly `colour`; by default the frame above the
// rows of unreached launches.
int NearColumn(const QImage& image, int x, int halfWidth, QRgb colour, int top = SweepPlotArea.top() + 1,
               int bottom = SweepPlotArea.bottom() - 40) {
    int n = 0;
    for (int column = x - halfWidth; column <= x + halfWidth; ++column) {
        for (int y = top; y < bottom; ++y) {
            n += image.pixel(column, y) == colour ? 1 : 0;
        }
    }
    return n;
}

int ColumnOf(double speed, double from, double to) {
    return static_cast<int>(std::lround(SweepPlotArea.left() + (speed - from) / (to - from) * SweepPlotArea.width()));
}

// Two curves over 15000–16000 m/s: with Jupiter 10 years, one launch
// (15500) that never gets there; without Jupiter 20 years from 15300 on.
TEST(SweepPlot, CurvesGapsAndPresets) {
    std::vector<SweepPlotPoint> points;
    for (int v = 15000; v <= 16000; v += 100) {
        const auto place = static_cast<std::size_t>((v - 15000) / 100);
        points.push_back({double(v), true, v == 15500 ? std::nullopt : std::optional<double>(10.0), place});
        points.push_back({double(v), false, v < 15300 ? std::nullopt : std::optional<double>(20.0), place});
    }
    const QImage image = DrawSweepPlot(points, ',');
    ASSERT_EQ(image.size(), QSize(SweepPlotWidth, SweepPlotHeight));

    struct Case {
        double speed;
        int withJupiter, withoutJupiter;  // expected: 1 some pixels, 0 none
    };
    const Case cases[] = {
        {15050, 1, 0},  // before the second curve begins
        {15250, 1, 0},
        {15350, 1, 1},
        {15500, 0, 1},  // the gap of a launch that never arrives
        {15950, 1, 1},
    };
    for (const Case& c : cases) {
        // 50 m/s either side are some 80 px; the dashes are shorter.
        const int x = ColumnOf(c.speed, 15000, 16000);
        EXPECT_EQ(NearColumn(image, x, 30, SweepPlotWithJupiter) > 0, c.withJupiter == 1) << c.speed;
        EXPECT_EQ(NearColumn(image, x, 30, SweepPlotWithoutJupiter) > 0, c.withoutJupiter == 1) << c.speed;
        // Where a curve is missing, its launch is marked on its row.
        const double launch = std::floor(c.speed / 100) * 100;
        const auto marked = [&](int row, QRgb colour) {
            const int y = SweepPlotArea.bottom() - row;
            return NearColumn(image, ColumnOf(launch, 15000, 16000), 2, colour, y - 1, y + 2) > 0;
        };
        EXPECT_EQ(marked(SweepPlotNotReachedRows[0], SweepPlotWithJupiter), launch == 15500) << c.speed;
        EXPECT_EQ(marked(SweepPlotNotReachedRows[1], SweepPlotWithoutJupiter), launch < 15300) << c.speed;
    }
    // The lower curve (10 years) lies below the upper one (20 years).
    const int x = ColumnOf(15750, 15000, 16000);
    int yWith = -1, yWithout = -1;
    for (int y = SweepPlotArea.top(); y < SweepPlotArea.bottom(); ++y) {
        if (image.pixel(x, y) == SweepPlotWithJupiter && yWith < 0) yWith = y;
        if (image.pixel(x, y) == SweepPlotWithoutJupiter && yWithout < 0) yWithout = y;
    }
    EXPECT_GT(yWith, yWithout);
    // The preset inside the range, 15661 m/s: a dashed grey line; none
    // where no preset is.
    constexpr QRgb presetGrey = 0xff555555;
    EXPECT_GT(NearColumn(image, ColumnOf(15661, 15000, 16000), 2, presetGrey), 100);
    EXPECT_EQ(NearColumn(image, ColumnOf(15600, 15000, 16000), 2, presetGrey), 0);
}

// A line joins two launches only where both arrive and they are neighbours
// on the grid: not across a launch that never arrives, nor across a launch
// the file does not hold. A launch through the real Jupiter is ringed.
TEST(SweepPlot, LinesOnlyBetweenArrivingNeighboursAndRingsForJupiterPasses) {
    // Grid 15000, 15100, ... 15900: 3 never arrives, 6 is missing, 4 passes
    // inside Jupiter.
    std::vector<SweepPlotPoint> points;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == 6) continue;
        const std::optional<double> years = i == 3 ? std::nullopt : std::optional<double>(i == 9 ? 30.0 : 10.0);
        points.push_back({15000.0 + 100.0 * static_cast<double>(i), true, years, i, i == 4});
    }
    const QImage image = DrawSweepPlot(points, ',');
    struct Case {
        double speed;  // halfway between two launches
        bool joined;
    };
    const Case cases[] = {
        {15050, true},   // 0 and 1
        {15250, false},  // 2 and 3: 3 never arrives
        {15350, false},  // 3 and 4
        {15450, true},   // 4 and 5
        {15600, false},  // 5 and 7: 6 lies between them, not computed
        {15750, true},   // 7 and 8
        {15850, true},   // 8 and 9: both arrive, however far apart their times
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearColumn(image, ColumnOf(c.speed, 15000, 15900), 3, SweepPlotWithJupiter) > 0, c.joined) << c.speed;
    }
    // Launches 5 and 7 are still there: a dot each, no line between them.
    EXPECT_GT(NearColumn(image, ColumnOf(15500, 15000, 15900), 3, SweepPlotWithJupiter), 0);
    EXPECT_GT(NearColumn(image, ColumnOf(15700, 15000, 15900), 3, SweepPlotWithJupiter), 0);

    // Black pixels at the ring's distance from a launch's point, and none
    // inside it.
    const auto ring = [&](double speed, double years, int from, int to) {
        const double x = ColumnOf(speed, 15000, 15900);
        const QRect area = SweepPlotArea;
        // The years axis: 0 at the bottom, the highest time plus a tenth, rounded up to its ticks (5 years).
        const double y = area.bottom() - years / 35.0 * (area.bottom() - area.top());
        int n = 0;
        for (int dy = -to; dy <= to; ++dy) {
            for (int dx = -to; dx <= to; ++dx) {
                const double r = std::hypot(dx, dy);
                if (r >= from && r <= to &&
                    image.pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy) == SweepPlotInsideJupiter)
                    ++n;
            }
        }
        return n;
    };
    EXPECT_GT(ring(15400, 10, SweepPlotRingRadius - 2, SweepPlotRingRadius + 2), 40);
    EXPECT_EQ(ring(15400, 10, 0, SweepPlotRingRadius - 3), 0);
    EXPECT_EQ(ring(15500, 10, 0, SweepPlotRingRadius + 2), 0);
}

// The most the texts below the frame can hold: both curves, one that never
// arrives, a ring, all five presets. The legend breaks into rows and the
// presets' names follow it; nothing runs past the frame's width or off the
// picture.
TEST(SweepPlot, LegendAndPresetsStayInsideThePicture) {
    std::vector<SweepPlotPoint> points;
    for (std::size_t i = 0; i <= 8; ++i) {
        const double speed = 13000.0 + 500.0 * static_cast<double>(i);
        points.push_back({speed, true, i < 6 ? std::nullopt : std::optional<double>(10.0), i, i == 7});
        points.push_back({speed, false, std::nullopt, i});
    }
    const QImage image = DrawSweepPlot(points, ',');
    const auto inked = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += image.pixel(x, y) != 0xffffffff ? 1 : 0;
        }
        return n;
    };
    const QRect area = SweepPlotArea;
    const int below = area.bottom() + 110;  // under the axis title
    EXPECT_GT(inked(area.left(), below, area.right(), SweepPlotHeight), 5000);  // there is text
    EXPECT_EQ(inked(area.right() + 2, below, SweepPlotWidth, SweepPlotHeight), 0);
    EXPECT_EQ(inked(0, SweepPlotHeight - 8, SweepPlotWidth, SweepPlotHeight), 0);
}

}  // namespace
}  // namespace raumsonde
