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
        points.push_back({double(v), true, v == 15500 ? std::nullopt : std::optional<double>(10.0)});
        points.push_back({double(v), false, v < 15300 ? std::nullopt : std::optional<double>(20.0)});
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

}  // namespace
}  // namespace raumsonde
