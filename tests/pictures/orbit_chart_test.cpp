// The orbit chart background against the geometry the orbit plotting relies
// on: Sun at (948.5, 249.5), circles of 25.5, 137.5 and 849.5 px about it,
// a dark border column.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <queue>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "picture_probe.h"
#include "pictures.h"

namespace {

constexpr Rgb Yellow{255, 255, 0};
constexpr Rgb OrbitGrey{128, 128, 128};
constexpr Rgb BorderGrey{69, 69, 69};
constexpr double CentreX = 948.5, CentreY = 249.5;

bool IsOrbit(Rgb c) { return c == OrbitGrey; }

double DistanceFromCentre(int x, int y) { return std::hypot(x - CentreX, y - CentreY); }

// The orbit pixels whose distance from the centre lies in [inner, outer]:
// separates one circle from the others.
QRect OrbitBox(const QImage& chart, double inner, double outer) {
    QRect box;
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const double d = DistanceFromCentre(x, y);
            if (d >= inner && d <= outer && IsOrbit(At(chart, x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class OrbitChart : public testing::Test {
protected:
    const QImage chart = raumsonde::OrbitChartBackground();
};

TEST_F(OrbitChart, HoldsOnlyTheFiveColoursOfTheChart) {
    // Any other colour would be a smoothed edge, which the plotting code
    // (it compares against exact pixels) does not expect.
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const Rgb c = At(chart, x, y);
            ASSERT_TRUE(c == White || c == Black || c == Yellow || c == OrbitGrey || c == BorderGrey)
                << "pixel (" << x << ", " << y << ") is " << c;
        }
    }
}

TEST_F(OrbitChart, SunIsAYellowDiscOutlinedInBlackInItsTenByTenBox) {
    // Out to 13 px from the centre: well inside Earth's orbit, 25.5 px out.
    const QRect around(QPoint(936, 237), QPoint(961, 262));
    EXPECT_EQ(InkBox(chart, around, [](Rgb c) { return c != White; }),
              QRect(QPoint(944, 245), QPoint(953, 254)));
    EXPECT_EQ(InkBox(chart, around, [](Rgb c) { return c == Black; }),
              QRect(QPoint(944, 245), QPoint(953, 254)));
    EXPECT_EQ(InkBox(chart, around, [](Rgb c) { return c == Yellow; }),
              QRect(QPoint(945, 246), QPoint(952, 253)));
    for (const auto& [x, y] : {std::pair{948, 249}, {949, 249}, {948, 250}, {949, 250}})
        EXPECT_EQ(At(chart, x, y), Yellow) << "(" << x << ", " << y << ")";

    // The outline closes: along every row and column the first and last
    // coloured pixels are black, so no yellow touches the white.
    for (int y = 245; y <= 254; ++y) {
        const QRect row = InkBox(chart, QRect(944, y, 10, 1), [](Rgb c) { return c != White; });
        EXPECT_EQ(At(chart, row.left(), y), Black) << "row " << y;
        EXPECT_EQ(At(chart, row.right(), y), Black) << "row " << y;
    }
    for (int x = 944; x <= 953; ++x) {
        const QRect column = InkBox(chart, QRect(x, 245, 1, 10), [](Rgb c) { return c != White; });
        EXPECT_EQ(At(chart, x, column.top()), Black) << "column " << x;
        EXPECT_EQ(At(chart, x, column.bottom()), Black) << "column " << x;
    }
}

struct CircleCase {
    const char* name;
    double inner, outer;  // distance band that holds this circle only, px
    QRect box;            // the drawn circle's bounding box, clipped to the picture
};

void PrintTo(const CircleCase& c, std::ostream* out) { *out << c.name; }

class OrbitCircle : public OrbitChart, public testing::WithParamInterface<CircleCase> {};

TEST_P(OrbitCircle, HasItsBoundingBox) {
    const CircleCase& c = GetParam();
    EXPECT_EQ(OrbitBox(chart, c.inner, c.outer), c.box) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Orbits, OrbitCircle,
    testing::Values(CircleCase{"Earth", 20, 30, QRect(QPoint(923, 224), QPoint(974, 275))},
                    // Cut by the border column: the circle would reach 1086.
                    CircleCase{"Jupiter", 130, 145, QRect(QPoint(811, 112), QPoint(998, 387))},
                    CircleCase{"Pluto", 840, 860, QRect(QPoint(99, 0), QPoint(136, 499))}),
    [](const testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

TEST_F(OrbitChart, OrbitsPassThroughTheirStatedPixels) {
    struct Case {
        const char* where;
        int x, y;
    };
    const Case cases[] = {
        {"Earth, leftmost", 923, 249},        {"Earth, leftmost", 923, 250},
        {"Earth, rightmost", 974, 249},       {"Earth, top", 948, 224},
        {"Earth, bottom", 949, 275},          {"Jupiter, leftmost", 811, 249},
        {"Jupiter, leftmost", 811, 250},      {"Jupiter, top, under the +y plot", 950, 112},
        {"Jupiter, bottom", 948, 387},        {"Pluto, entry", 136, 0},
        {"Pluto, exit", 136, 499},            {"Pluto, beside its name", 125, 460},
        {"Pluto, beside its name", 129, 475},
    };
    for (const Case& c : cases) EXPECT_EQ(At(chart, c.x, c.y), OrbitGrey) << c.where << " (" << c.x << ", " << c.y << ")";
    for (int y = 240; y <= 260; ++y) EXPECT_EQ(At(chart, 99, y), OrbitGrey) << "Pluto, leftmost, row " << y;
}

TEST_F(OrbitChart, PlutoArcCrossesEveryRowOnceAndNeverLeftOfColumn99) {
    int previous = -1;
    for (int y = 0; y < chart.height(); ++y) {
        const QRect row(0, y, 400, 1);
        ASSERT_EQ(Count(chart, row, IsOrbit), 1) << "row " << y;
        const int x = InkBox(chart, row, IsOrbit).left();
        EXPECT_GE(x, 99) << "row " << y;
        if (previous >= 0) {
            EXPECT_LE(std::abs(x - previous), 1) << "gap in the arc at row " << y;
        }
        previous = x;
    }
    // Between rows 460 and 475 the arc runs from column 125 to 129, left of
    // where the name "Plutobahn" is written.
    for (int y = 460; y <= 475; ++y) {
        const int x = InkBox(chart, QRect(0, y, 400, 1), IsOrbit).left();
        EXPECT_TRUE(x >= 125 && x <= 129) << "row " << y << " column " << x;
    }
}

TEST_F(OrbitChart, EarthOrbitIsAClosedOnePixelLineSymmetricAboutTheCentre) {
    std::set<std::pair<int, int>> circle;
    for (int y = 215; y <= 285; ++y) {
        for (int x = 915; x <= 985; ++x) {
            if (IsOrbit(At(chart, x, y))) circle.emplace(x, y);
        }
    }
    ASSERT_FALSE(circle.empty());
    for (const auto& [x, y] : circle) {
        // Mirrored through (948.5, 249.5) both ways.
        EXPECT_TRUE(circle.count({1897 - x, y})) << "(" << x << ", " << y << ") has no mirror image";
        EXPECT_TRUE(circle.count({x, 499 - y})) << "(" << x << ", " << y << ") has no mirror image";
        // One pixel wide: no 2 × 2 block of line pixels.
        EXPECT_FALSE(circle.count({x + 1, y}) && circle.count({x, y + 1}) &&
                     circle.count({x + 1, y + 1}))
            << "thick at (" << x << ", " << y << ")";
    }
    // Closed and connected: every pixel reachable from any one through
    // 8-neighbours, and each pixel with exactly two neighbours on the line.
    std::set<std::pair<int, int>> reached{*circle.begin()};
    std::queue<std::pair<int, int>> open;
    open.push(*circle.begin());
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop();
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx || dy) && circle.count({x + dx, y + dy})) {
                    ++neighbours;
                    if (reached.insert({x + dx, y + dy}).second) open.push({x + dx, y + dy});
                }
            }
        }
        EXPECT_EQ(neighbours, 2) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(reached.size(), circle.size());
}

TEST_F(OrbitChart, RightBorderIsOneDarkGreyColumn) {
    for (int y = 0; y < chart.height(); ++y) {
        ASSERT_EQ(At(chart, 999, y), BorderGrey) << "row " << y;
        ASSERT_NE(At(chart, 998, y), BorderGrey) << "row " << y;
    }
}

TEST_F(OrbitChart, MappedSunAndOrbitsLieWhereThePlottingPutsThem) {
    // The Sun's mapped pixel (950, 250) is inside the drawn disc; a probe at
    // 1 AU on the +x axis (976, 250) lands two columns right of the Earth
    // circle, in white.
    EXPECT_EQ(At(chart, 950, 250), Yellow);
    EXPECT_EQ(At(chart, 976, 250), White);
    EXPECT_EQ(At(chart, 975, 250), White);
}

}  // namespace
