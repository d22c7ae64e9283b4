// Drawing on the two chart pictures: trail, orbit names, markers, curves,
// and the clean copies they are restored from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_pictures.h"
#include "chart_test_support.h"
#include "errors.h"
#include "orbit_chart.h"
#include "velocity_chart.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

using namespace testing_support;

// A state whose probe maps to the orbit chart pixel p (Earth and Jupiter at
// the Sun, where they harm no test).
SimState ProbeAt(Pixel p) {
    // Inverts the orbit mapping: columns count from 950 and rows from 250, with rows flipped so
    // that positive ProbeY lies above row 250. The EXPECT checks the round trip, so a pixel the
    // mapping cannot reach fails where it is requested.
    SimState s;
    s.ProbeX = (p.x - 950) / OrbitScale;
    s.ProbeY = (250 - p.y) / OrbitScale;
    EXPECT_EQ(OrbitPixel(s.ProbeX, s.ProbeY), p);
    return s;
}

// An empty layer: no label pixels, so every change in these pictures comes from the samples
// plotted.
PictureLayer NoLabels() { return {}; }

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
    // A fresh white chart for each case, so the pixels that differ come from this one sample only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        OrbitChart chart(Filled(kWhite), NoLabels());
        // The returned probe pixel is the mapped one even off the chart, including the case two
        // billion pixels away.
        const OrbitChart::SamplePixels pixels = chart.PlotOrbitSample(ProbeAt(c.probe));
        EXPECT_EQ(pixels.Probe, c.probe);
        EXPECT_EQ(pixels.Earth, (Pixel{950, 250}));
        const std::vector<Pixel> changed = Differences(chart.Picture(), Filled(kWhite));
        // On the chart, exactly the probe's pixel turns black; off it, nothing changes at all.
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
    OrbitChart chart(Filled(kWhite), NoLabels());
    SimState s = ProbeAt({-5, 100});
    // A positive X moves Earth right of column 950 (to 976); a negative Y moves Jupiter down from
    // row 250 (to 388), because rows grow downwards.
    s.EarthX = 1.496e11;
    s.JupiterY = -8.0036e11;
    const OrbitChart::SamplePixels pixels = chart.PlotOrbitSample(s);
    EXPECT_EQ(pixels.Earth, (Pixel{976, 250}));
    EXPECT_EQ(pixels.Jupiter, (Pixel{950, 388}));
    // The earlier off-chart sample leaves no trace and is not joined to this one: only {3, 100}
    // differs from white.
    chart.PlotOrbitSample(ProbeAt({3, 100}));
    EXPECT_EQ(Differences(chart.Picture(), Filled(kWhite)), (std::vector<Pixel>{{3, 100}}));
}

TEST(OrbitChartTrail, TwoSamplesOnOnePixelLeaveOnePixel) {
    OrbitChart chart(Filled(kWhite), NoLabels());
    SimState s = ProbeAt({700, 300});
    chart.PlotOrbitSample(s);
    s.ProbeX += X(0.3L) / OrbitScale;  // a third of a pixel on: same pixel
    // Setting the same pixel again leaves a single black pixel.
    chart.PlotOrbitSample(s);
    EXPECT_EQ(Differences(chart.Picture(), Filled(kWhite)), (std::vector<Pixel>{{700, 300}}));
}

TEST(OrbitChartTrail, MappingFailureDrawsNothing) {
    OrbitChart chart(Filled(kWhite), NoLabels());
    SimState s = ProbeAt({500, 250});
    s.JupiterX = 1e300;  // beyond 64 bits of pixels: the sample fails as a whole
    // The probe's own in-range pixel is not drawn either: one planet failing to map leaves the
    // picture as it was.
    EXPECT_THROW(chart.PlotOrbitSample(s), SimError);
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
}

// ---------------------------------------------------------------- clean copy

TEST(OrbitChartRestore, CleanCopyNeverChangesAndComesBackBitForBit) {
    const ChartPictures& pictures = BuiltInChartPictures();
    // The caller's clean copy; the last check shows the chart never draws into it.
    const RgbImage clean = pictures.Orbit;
    const RgbImage reference = clean;
    OrbitChart chart(clean, pictures.OrbitLabels);
    // Two rounds show that restoring can be repeated and that the background survives a restore.
    for (int round = 0; round < 2; ++round) {
        chart.DrawOrbitLabels();
        // Samples every 7 columns from 100, on rows 240 to 269, enough to make the picture differ
        // from the background.
        for (int x = 100; x < 990; x += 7) chart.PlotOrbitSample(ProbeAt({x, 240 + x % 30}));
        EXPECT_NE(chart.Picture(), reference);
        // Drawing changes Picture only; Background stays equal to the clean copy.
        EXPECT_EQ(chart.Background(), reference);
        chart.RestoreOrbitChart();
        EXPECT_EQ(chart.Picture(), reference);
    }
    EXPECT_EQ(clean, reference);
}

TEST(OrbitChartRestore, AfterReleaseRestoreGivesWhite) {
    OrbitChart chart(BuiltInChartPictures().Orbit, BuiltInChartPictures().OrbitLabels);
    chart.PlotOrbitSample(ProbeAt({500, 250}));
    const RgbImage before = chart.Picture();
    // Release empties the background but leaves the visible picture alone.
    chart.ReleaseBackground();
    EXPECT_TRUE(chart.Background().IsNull());
    EXPECT_EQ(chart.Picture(), before);  // releasing alone changes nothing on screen
    chart.RestoreOrbitChart();
    // With no background left, a restore falls back to plain white.
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
    // The labels come from their own layer, so they can still be drawn after the release.
    chart.DrawOrbitLabels();  // the names then go onto white
    EXPECT_NE(chart.Picture(), Filled(kWhite));
}

// ---------------------------------------------------------------- labels

TEST(OrbitChartLabels, SetOnlyTheLayersPixelsTwiceIsOnceAndRestoreRemovesThem) {
    const ChartPictures& pictures = BuiltInChartPictures();
    OrbitChart chart(pictures.Orbit, pictures.OrbitLabels);
    // A trail along row 286, columns 60 to 996 in steps of 3.
    for (int x = 60; x < 999; x += 3) chart.PlotOrbitSample(ProbeAt({x, 286}));
    const RgbImage trail = chart.Picture();
    chart.DrawOrbitLabels();
    const RgbImage once = chart.Picture();
    // Trail pixels under a name's cell are gone, the others stay: the
    // picture is the trail with exactly the layer's pixels set over it.
    RgbImage expected = trail;
    // ApplyTo sets only the layer's own pixels and leaves the rest of the picture as it was.
    pictures.OrbitLabels.ApplyTo(expected);
    EXPECT_EQ(once, expected);
    EXPECT_NE(once, trail);
    // A second drawing sets the same pixels to the same colours, so the picture stays as it was
    // after the first.
    chart.DrawOrbitLabels();
    EXPECT_EQ(chart.Picture(), once);
    chart.RestoreOrbitChart();
    // A restore removes both the trail and the labels.
    EXPECT_EQ(chart.Picture(), pictures.Orbit);
}

// ---------------------------------------------------------------- markers

// A marker drawn as text: '#' outline, 'o' fill, '.' untouched.
std::vector<std::string> Drawn(const std::vector<MarkerSpan>& spans, Pixel centre, int half) {
    // The box is 2·half square, covering centre − half to centre + half − 1 on each axis.
    // Coordinates are 64-bit so that a centre at INT32_MIN or INT32_MAX does not overflow.
    std::vector<std::string> rows(2 * half, std::string(2 * half, '.'));
    const std::int64_t left = std::int64_t{centre.x} - half;
    const std::int64_t top = std::int64_t{centre.y} - half;
    for (const MarkerSpan& span : spans) {
        for (std::int64_t x = span.Left; x <= span.Right; ++x) {
            const std::int64_t row = span.Row - top;
            const std::int64_t column = x - left;
            EXPECT_TRUE(row >= 0 && row < 2 * half && column >= 0 && column < 2 * half)
                << "pixel outside the box: " << x << "," << span.Row;
            // An out-of-box pixel has already been reported; skipping it keeps the indexing inside
            // the rows.
            if (row < 0 || row >= 2 * half || column < 0 || column >= 2 * half) continue;
            char& cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            EXPECT_EQ(cell, '.') << "pixel drawn twice: " << x << "," << span.Row;
            // Any colour other than the two marker colours becomes '?', so the comparison with the
            // expected rows fails visibly.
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
    // Earth's disc has 4 + 4·6 + 4 = 32 pixels, Jupiter's 4 + 6 + 4·8 + 6 + 4 = 52; the counts in
    // the next test rely on these totals.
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
    // The far-away case expects the same shape as the near one, so the spans are laid out the same
    // way at any centre.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet);
        EXPECT_EQ(Drawn(MarkerDisc(c.centre, c.half), c.centre, c.half), c.expected);
    }
    EXPECT_EQ(MarkerFill, (Rgb{64, 64, 64}));
    EXPECT_EQ(MarkerOutline, (Rgb{0, 0, 0}));
}

TEST(OrbitMarkers, ClippedSpansAreTheDiscsPixelsOnTheChart) {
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
    // Clips pixel by pixel with Contains, independently of the clipping under test.
    const auto paint = [](RgbImage& picture, const MarkerSpan& span) {
        for (std::int64_t x = span.Left; x <= span.Right; ++x) {
            if (picture.Contains(x, span.Row)) picture.Set(static_cast<int>(x), static_cast<int>(span.Row), span.Colour);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::vector<MarkerSpan> clipped = ClippedMarkerSpans(earth, c.jupiter);
        RgbImage surface = Filled(kWhite);
        int inside = 0;
        for (const MarkerSpan& span : clipped) {
            // Each span must be non-empty and lie wholly on the chart.
            EXPECT_TRUE(span.Left <= span.Right && span.Left >= 0 && span.Right < ChartWidth && span.Row >= 0 &&
                        span.Row < ChartHeight);
            inside += static_cast<int>(span.Right - span.Left + 1);
            paint(surface, span);
        }
        // Expected: every disc pixel that lies on the chart, in its colour,
        // Earth's first; nothing painted twice.
        RgbImage expected = Filled(kWhite);
        for (const MarkerSpan& span : MarkerDisc(earth, EarthMarkerHalfSize)) paint(expected, span);
        for (const MarkerSpan& span : MarkerDisc(c.jupiter, JupiterMarkerHalfSize)) paint(expected, span);
        EXPECT_EQ(Differences(surface, expected), std::vector<Pixel>{});
        // Earth at (950, 250) spans columns and rows 947 to 952 and 247 to 252, always on the
        // chart: all 32 pixels count.
        EXPECT_EQ(inside, 32 + c.jupiterPixels);
        const std::vector<MarkerSpan> earthDisc = MarkerDisc(earth, EarthMarkerHalfSize);
        ASSERT_GE(clipped.size(), earthDisc.size());
        // The clipped list starts with Earth's whole disc, unchanged and in the same order.
        EXPECT_EQ(std::vector<MarkerSpan>(clipped.begin(), clipped.begin() + static_cast<std::ptrdiff_t>(earthDisc.size())),
                  earthDisc);
    }
}

// ---------------------------------------------------------------- velocity chart

// Distance and speed that map to velocity chart pixel p.
struct VelocitySample {
    Extended distance, speed;
};
VelocitySample SampleAt(Pixel p) {
    // Inverts the velocity mapping: column 67 is zero distance and row 467 is zero speed, with
    // speed growing upwards.
    const VelocitySample s{(p.x - 67) / VelocityDistanceScale, (467 - p.y) / VelocitySpeedScale};
    EXPECT_EQ(VelocityPixel(s.distance, s.speed), p);
    return s;
}

void Extend(VelocityChart& chart, Pixel to) {
    const VelocitySample s = SampleAt(to);
    chart.ExtendVelocityCurve(s.distance, s.speed);
}

// Counts pure black only, so the background's grey and other pixels are not counted.
int BlackPixels(const RgbImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) n += At(picture, {x, y}) == kBlack;
    }
    return n;
}

TEST(VelocityChartCurve, BeginDrawsNothingAndSamplesOnThePenDrawNothing) {
    const RgbImage& background = BuiltInChartPictures().Velocity;
    VelocityChart chart(background);
    // Before any curve the pen sits at (0, 0).
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
    // Begin puts the pen at column 93 on the given row without drawing.
    chart.BeginVelocityCurve(41);
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 41}));
    EXPECT_EQ(chart.Picture(), background);
    // A segment from the pen to itself has zero length, so nothing is drawn.
    Extend(chart, {93, 41});
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 41}));
    EXPECT_EQ(chart.Picture(), background);
}

TEST(VelocityChartCurve, EachSegmentLeavesItsEndForTheNext) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    // From (93, 7) to (120, 40): 27 columns over 33 rows, so rows are the major axis and give 33
    // pixels, the start painted and the end not.
    Extend(chart, {120, 40});
    EXPECT_EQ(chart.PenPosition(), (Pixel{120, 40}));
    EXPECT_EQ(At(chart.Picture(), {93, 7}), kBlack);
    EXPECT_EQ(At(chart.Picture(), {120, 40}), kWhite);
    EXPECT_EQ(BlackPixels(chart.Picture()), 33);
    // From (120, 40) to (150, 60): 30 columns over 20 rows gives 30 pixels; the previous segment's
    // unpainted end is painted as this segment's start.
    Extend(chart, {150, 60});
    EXPECT_EQ(At(chart.Picture(), {120, 40}), kBlack);
    EXPECT_EQ(BlackPixels(chart.Picture()), 33 + 30);
}

TEST(VelocityChartCurve, TwoRunsLeaveTwoCurvesFromColumn93) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    Extend(chart, {120, 40});
    Extend(chart, {150, 60});
    // Begin moves the pen to (93, 41) no matter where the last curve ended.
    chart.BeginVelocityCurve(41);  // the next run: not from where the last one ended
    // From (93, 41) to (110, 80): 39 rows is the major axis, so 39 pixels.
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
    // Only 7 column steps over 110 rows, so each visible row holds exactly one pixel between
    // columns 93 and 100.
    for (int y = 0; y < 10; ++y) {
        int inRow = 0;
        for (int x = 93; x <= 100; ++x) inRow += At(chart.Picture(), {x, y}) == kBlack;
        EXPECT_EQ(inRow, 1) << "row " << y;
    }
}

TEST(VelocityChartCurve, MappingFailureChangesNothing) {
    VelocityChart chart(Filled(kWhite));
    chart.BeginVelocityCurve(7);
    // A speed this large cannot be mapped; the call throws before moving the pen or drawing.
    EXPECT_THROW(chart.ExtendVelocityCurve(0, X(1e30L)), SimError);
    EXPECT_EQ(chart.PenPosition(), (Pixel{93, 7}));
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
}

TEST(VelocityChartRestore, CleanCopyBackPenHomeWhiteAfterRelease) {
    const RgbImage clean = BuiltInChartPictures().Velocity;
    const RgbImage reference = clean;
    VelocityChart chart(clean);
    chart.BeginVelocityCurve(7);
    Extend(chart, {400, 300});
    Extend(chart, {900, 450});
    EXPECT_NE(chart.Picture(), reference);
    EXPECT_EQ(chart.Background(), reference);
    // A restore resets the pen to (0, 0) as well as the picture.
    chart.RestoreVelocityChart();
    EXPECT_EQ(chart.Picture(), reference);
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
    // The next segment therefore starts at (0, 0) and paints that pixel.
    Extend(chart, {5, 5});  // from the restored pen at (0, 0)
    EXPECT_EQ(At(chart.Picture(), {0, 0}), kBlack);
    // Drawing after a restore still leaves the background untouched.
    EXPECT_EQ(chart.Background(), reference);
    EXPECT_EQ(clean, reference);

    chart.ReleaseBackground();
    // After release, a restore gives white and again sends the pen home.
    chart.RestoreVelocityChart();
    EXPECT_EQ(chart.Picture(), Filled(kWhite));
    EXPECT_EQ(chart.PenPosition(), (Pixel{0, 0}));
}

}  // namespace
}  // namespace raumsonde
