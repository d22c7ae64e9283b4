// The velocity chart background against the geometry the speed curve is
// plotted into: axes crossing at column 66, row 467, ticks and gridlines at
// fixed rows and columns, labels in their boxes.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture_probe.h"
#include "pictures.h"

namespace {

constexpr Rgb GridGrey{219, 219, 219};
constexpr Rgb NearBlack{1, 1, 1};  // the chart may use it for black; it looks the same

bool IsBlack(Rgb c) { return c == Black || c == NearBlack; }

struct SpeedMark {
    const char* label;
    int row;
    int tickLeft;  // the tick runs from here to column 65
};

// 5 … 45 km/s; the marks from 30 km/s up sit one row above 467 − 10 × km/s.
const std::vector<SpeedMark> SpeedMarks{
    {"5", 417, 59},  {"10", 367, 59}, {"15", 317, 59}, {"20", 267, 59}, {"25", 217, 59},
    {"30", 166, 59}, {"35", 116, 59}, {"40", 66, 59},  {"45", 16, 58},
};

struct DistanceMark {
    const char* label;
    int column;
};

const std::vector<DistanceMark> DistanceMarks{
    {"5", 197}, {"10", 327}, {"15", 458}, {"20", 588}, {"25", 719}, {"30", 849}, {"35", 980},
};

const QRect SpeedUnitBox(QPoint(7, 32), QPoint(47, 49));
const QRect DistanceUnitBox(QPoint(912, 483), QPoint(935, 495));

// Where a speed label may lie: left of its tick, 13 rows centred on it.
QRect SpeedLabelRegion(const SpeedMark& m) { return QRect(QPoint(0, m.row - 6), QPoint(54, m.row + 6)); }
// Where a distance label may lie: under its tick, rows 479 to 491.
QRect DistanceLabelRegion(const DistanceMark& m) {
    return QRect(QPoint(m.column - 20, 479), QPoint(m.column + 20, 491));
}

class VelocityChart : public testing::Test {
protected:
    const QImage chart = raumsonde::VelocityChartBackground();
};

TEST_F(VelocityChart, HoldsOnlyWhiteBlackAndGridGrey) {
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const Rgb c = At(chart, x, y);
            ASSERT_TRUE(c == White || IsBlack(c) || c == GridGrey)
                << "pixel (" << x << ", " << y << ") is " << c << ": labels must not be smoothed";
        }
    }
}

TEST_F(VelocityChart, SpeedAxisIsColumn66FromRow1To475) {
    for (int y = 1; y <= 475; ++y) ASSERT_TRUE(IsBlack(At(chart, 66, y))) << "row " << y;
    EXPECT_EQ(At(chart, 66, 0), White);
    EXPECT_EQ(At(chart, 66, 476), White);
    // Nothing else is drawn in the columns beside the axis, apart from the
    // ticks, the distance axis and (right of it) the gridlines.
    for (int y = 1; y <= 475; ++y) {
        if (y == 467) continue;
        EXPECT_EQ(At(chart, 67, y), White) << "row " << y;
    }
}

TEST_F(VelocityChart, DistanceAxisIsRow467FromColumn51To996) {
    for (int x = 51; x <= 996; ++x) ASSERT_TRUE(IsBlack(At(chart, x, 467))) << "column " << x;
    EXPECT_EQ(At(chart, 50, 467), White);
    EXPECT_EQ(At(chart, 997, 467), White);
}

TEST_F(VelocityChart, EverySpeedTickEndsAtTheAxis) {
    for (const SpeedMark& m : SpeedMarks) {
        for (int x = m.tickLeft; x <= 65; ++x)
            EXPECT_TRUE(IsBlack(At(chart, x, m.row))) << m.label << " km/s, column " << x;
        EXPECT_EQ(At(chart, m.tickLeft - 1, m.row), White) << m.label << " km/s tick too long";
        // Between the labels and the tick rows there are no stray ticks.
        EXPECT_EQ(At(chart, 60, m.row - 1), White) << m.label << " km/s";
        EXPECT_EQ(At(chart, 60, m.row + 1), White) << m.label << " km/s";
    }
    // No tick at any other row: between the labels and the axis there are
    // only the nine ticks and the start of the distance axis.
    EXPECT_EQ(Count(chart, QRect(QPoint(57, 0), QPoint(65, 499)), IsBlack),
              8 * 7 + 8 /* the 45 km/s tick */ + 9 /* row 467 */);
}

TEST_F(VelocityChart, EveryDistanceTickHangsBelowTheAxis) {
    for (const DistanceMark& m : DistanceMarks) {
        for (int y = 468; y <= 474; ++y)
            EXPECT_TRUE(IsBlack(At(chart, m.column, y))) << m.label << " AU, row " << y;
        EXPECT_EQ(At(chart, m.column, 475), White) << m.label << " AU tick too long";
        EXPECT_EQ(At(chart, m.column - 1, 470), White) << m.label << " AU tick too wide";
        EXPECT_EQ(At(chart, m.column + 1, 470), White) << m.label << " AU tick too wide";
    }
    // Rows 468 to 474 hold the ticks and, in column 66, the axis: nothing else.
    EXPECT_EQ(Count(chart, QRect(QPoint(67, 468), QPoint(999, 474)), IsBlack), 7 * 7);
}

TEST_F(VelocityChart, GridlinesRunAtTheSpeedTicksUpTo40KmPerSecond) {
    for (const SpeedMark& m : SpeedMarks) {
        const QRect grid = InkBox(chart, QRect(0, m.row, 1000, 1), [](Rgb c) { return c == GridGrey; });
        if (std::string(m.label) == "45") {
            EXPECT_TRUE(grid.isNull()) << "no gridline at 45 km/s";
            continue;
        }
        ASSERT_FALSE(grid.isNull()) << m.label << " km/s";
        EXPECT_GE(grid.left(), 68) << m.label << " km/s";
        EXPECT_LE(grid.left(), 70) << m.label << " km/s";
        EXPECT_GE(grid.right(), 996) << m.label << " km/s";
        EXPECT_LE(grid.right(), 998) << m.label << " km/s";
        EXPECT_EQ(Count(chart, grid, [](Rgb c) { return c == GridGrey; }), grid.width())
            << m.label << " km/s gridline has holes";
    }
    // Exactly those eight rows, and no vertical gridlines.
    const QRect allGrey = InkBox(chart, chart.rect(), [](Rgb c) { return c == GridGrey; });
    EXPECT_EQ(allGrey.top(), 66);
    EXPECT_EQ(allGrey.bottom(), 417);
    int gridRows = 0;
    for (int y = 0; y < chart.height(); ++y)
        gridRows += Count(chart, QRect(0, y, 1000, 1), [](Rgb c) { return c == GridGrey; }) > 0;
    EXPECT_EQ(gridRows, 8);
}

TEST_F(VelocityChart, SpeedLabelsAreRightAlignedAndCentredOnTheirTicks) {
    for (const SpeedMark& m : SpeedMarks) {
        // 12 rows either side: clear of the unit, which lies between 45 and 40.
        const QRect ink = InkBox(chart, QRect(QPoint(0, m.row - 12), QPoint(56, m.row + 12)), IsBlack);
        EXPECT_EQ(ink.top(), m.row - 6) << m.label << " km/s: digits 13 px high";
        EXPECT_EQ(ink.bottom(), m.row + 6) << m.label << " km/s: digits 13 px high";
        EXPECT_GE(ink.right(), 52) << m.label << " km/s";
        EXPECT_LE(ink.right(), 54) << m.label << " km/s";
    }
}

TEST_F(VelocityChart, DistanceLabelsAreCentredUnderTheirTicks) {
    for (const DistanceMark& m : DistanceMarks) {
        const QRect ink = InkBox(chart, QRect(QPoint(m.column - 25, 476), QPoint(m.column + 25, 499)),
                                 IsBlack);
        EXPECT_EQ(ink.top(), 479) << m.label << " AU";
        EXPECT_EQ(ink.bottom(), 491) << m.label << " AU";
        const double centre = (ink.left() + ink.right()) / 2.0;
        EXPECT_LE(std::abs(centre - m.column), 3.0) << m.label << " AU label centred at " << centre;
    }
}

TEST_F(VelocityChart, UnitsFillTheirBoxesExactly) {
    EXPECT_EQ(InkBox(chart, QRect(QPoint(0, 24), QPoint(56, 58)), IsBlack), SpeedUnitBox) << "km/s";
    EXPECT_EQ(InkBox(chart, QRect(QPoint(870, 476), QPoint(960, 499)), IsBlack), DistanceUnitBox) << "AU";
}

TEST_F(VelocityChart, EveryOtherBlackPixelIsAxisTickOrLabel) {
    std::vector<QRect> allowed{QRect(QPoint(66, 1), QPoint(66, 475)), QRect(QPoint(51, 467), QPoint(996, 467)),
                               SpeedUnitBox, DistanceUnitBox};
    for (const SpeedMark& m : SpeedMarks) {
        allowed.push_back(QRect(QPoint(m.tickLeft, m.row), QPoint(65, m.row)));
        allowed.push_back(SpeedLabelRegion(m));
    }
    for (const DistanceMark& m : DistanceMarks) {
        allowed.push_back(QRect(QPoint(m.column, 468), QPoint(m.column, 474)));
        allowed.push_back(DistanceLabelRegion(m));
    }
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            if (!IsBlack(At(chart, x, y))) continue;
            bool inside = false;
            for (const QRect& r : allowed) inside = inside || r.contains(x, y);
            EXPECT_TRUE(inside) << "stray black pixel at (" << x << ", " << y << ")";
        }
    }
    // And every label box has something in it: no label is missing.
    for (const SpeedMark& m : SpeedMarks)
        EXPECT_GT(Count(chart, SpeedLabelRegion(m), IsBlack), 0) << m.label << " km/s";
    for (const DistanceMark& m : DistanceMarks)
        EXPECT_GT(Count(chart, DistanceLabelRegion(m), IsBlack), 0) << m.label << " AU";
}

TEST_F(VelocityChart, NoLabelAtTheOrigin) {
    EXPECT_EQ(Count(chart, QRect(QPoint(0, 455), QPoint(65, 499)), IsBlack), 15 /* axis 51..65 */);
    EXPECT_EQ(Count(chart, QRect(QPoint(56, 476), QPoint(120, 499)), IsBlack), 0);
}

}  // namespace
