// The charts as a sink of a recorded run: they draw what the window would draw.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chart_pictures.h"
#include "chart_test_support.h"
#include "recorded_run.h"
#include "run_charts.h"
#include "run_csv.h"

namespace raumsonde {
namespace {

using namespace testing_support;

// Fields 11 to 14 of a sample line: the orbit and velocity chart pixels.
std::pair<Pixel, Pixel> ChartPixels(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return {{std::stoi(fields.at(10)), std::stoi(fields.at(11))}, {std::stoi(fields.at(12)), std::stoi(fields.at(13))}};
}

TEST(RunCharts, ARunDrawsTrailAndCurveOverTheNames) {
    RunOptions options;
    options.MaxSteps = 5 * 6000;
    std::vector<std::string> lines;
    const ChartPictures& pictures = BuiltInChartPictures();
    RunCharts charts(pictures);
    CsvLines csv([&](const std::string& line) { lines.push_back(line); });
    RecordRun(options, {&charts, &csv});
    ASSERT_EQ(lines.size(), 5u);

    // The orbit chart: the names as at start, plus one black pixel per
    // sample pixel, nothing more.
    OrbitChart namesOnly(pictures.Orbit, pictures.OrbitLabels);
    namesOnly.DrawOrbitLabels();
    std::set<std::pair<int, int>> trail;
    for (const std::string& line : lines) trail.insert({ChartPixels(line).first.x, ChartPixels(line).first.y});
    std::set<std::pair<int, int>> changed;
    for (const Pixel p : Differences(charts.Orbit.Picture(), namesOnly.Picture())) {
        changed.insert({p.x, p.y});
        EXPECT_EQ(At(charts.Orbit.Picture(), p), kBlack);
    }
    EXPECT_EQ(changed, trail);
    EXPECT_FALSE(trail.empty());

    // The velocity chart: one polyline from the start point (93, 7) of the
    // first preset through every sample, the pen at the last one.
    RgbImage expected = pictures.Velocity;
    Pixel pen{93, 7};
    for (const std::string& line : lines) {
        const Pixel point = ChartPixels(line).second;
        DrawLineExcludingEnd(expected, pen, point, kBlack);
        pen = point;
    }
    EXPECT_EQ(charts.Velocity.Picture(), expected);
    EXPECT_EQ(charts.Velocity.PenPosition(), pen);
    EXPECT_EQ(At(charts.Velocity.Picture(), {93, 7}), kBlack);
}

TEST(RunCharts, WithoutChartsNothingIsDrawn) {
    // The CSV-only run never touches a picture: the same lines either way.
    RunOptions options;
    options.MaxSteps = 2 * 6000;
    std::vector<std::string> plain, drawn;
    RecordRun(options, [&](const std::string& line) { plain.push_back(line); });
    RunCharts charts(BuiltInChartPictures());
    CsvLines csv([&](const std::string& line) { drawn.push_back(line); });
    RecordRun(options, {&charts, &csv});
    EXPECT_EQ(plain, drawn);
}

}  // namespace
}  // namespace raumsonde
