#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constants.h"
#include "errors.h"
#include "extended_values.h"
#include "recorded_run.h"
#include "run_csv.h"

namespace raumsonde {
namespace {

std::vector<std::string> Lines(const RunOptions& options, RunSummary* summary = nullptr) {
    std::vector<std::string> lines;
    const RunSummary s = RecordRun(options, [&](const std::string& line) { lines.push_back(line); });
    if (summary) *summary = s;
    return lines;
}

// The whole 100-year run of the first preset. The expected last line holds
// on every processor: sine and cosine are correctly rounded. Its raw values
// were checked once against a separate loop that takes every sine and
// cosine from MPFR (bench/fsincos_baseline --mpfr). The figures agree with
// the published ones: the auto-pause after 9.49 years near Julian day
// 2457223, the first long step at 38634, ~98.7 million steps with ~16,400
// samples, Jupiter passed at about 2.2e9 m after about 1.13 years.
TEST(RecordedRun, FullRunOfTheFirstPreset) {
    RunOptions options;
    options.DecimalSeparator = ',';
    RunSummary summary;
    const std::vector<std::string> lines = Lines(options, &summary);
    ASSERT_EQ(lines.size(), 16442u);
    EXPECT_EQ(lines.front(),
              "6000,5999,149499461533.847526237,5487263747.66827658936,42643.1912668045923525,"
              "149600130555.915059477,149502525197.68976,5399533268.1757784,-86447852947.394073,"
              "795677634674.23523,976,249,93,41,42643,19,1,2006,\"0,00\",\"1,00\"");
    EXPECT_EQ(lines.back(),
              "98652000,3155666345,-42385807036197.5973053,2790237067020.61632967,12838.1750069273560806,"
              "42477547728181.691246,149597875431.53168,797286881.82466125,-720739300711.27234,"
              "-348010042973.22528,-6368,-232,7487,339,12838,19,1,2106,\"100,00\",\"283,94\"");
    EXPECT_EQ(SummaryLine(summary),
              "steps=98654926 time_s=3155760009 autopause_step=9400388 autopause_time_s=299614761 "
              "jupiter_closest_m=2204727791.29213415063 jupiter_closest_time_s=35583657 "
              "speed_m_s=12838.1681148758633215 sun_distance_m=42478749559939.0221329");
    EXPECT_NEAR(static_cast<double>(summary.Closest.Time / SecondsPerJulianYear), 1.13, 0.005);
}

TEST(RecordedRun, StepLimitSeparatorAndNoAutoPause) {
    RunOptions options;
    options.SpeedText = "13670";
    options.JupiterOn = false;
    options.DecimalSeparator = '.';
    options.MaxSteps = 12000;
    RunSummary summary;
    const std::vector<std::string> lines = Lines(options, &summary);
    ASSERT_EQ(lines.size(), 2u);
    // With "." no field needs quoting; the six texts end each line.
    EXPECT_EQ(lines[1].substr(lines[1].rfind(",19,1,2006,")), ",19,1,2006,0.00,1.00");
    EXPECT_EQ(lines[1].find('"'), std::string::npos);
    EXPECT_EQ(summary.Steps, 12000);
    EXPECT_EQ(summary.Time, X(12000.0L));  // where it stopped, not the stop marker
    // Without Jupiter's pull the probe, launched away from it, is closest
    // to it at the start. The run ends with its second sample's step.
    EXPECT_EQ(SummaryLine(summary),
              "steps=12000 time_s=12000 autopause_step=-1 autopause_time_s=-1 "
              "jupiter_closest_m=903820897589.12530601 jupiter_closest_time_s=0 "
              "speed_m_s=39011.1001778652523662 sun_distance_m=149600350812.525928974");
    EXPECT_NE(lines[1].find(",39011.1001778652523662,149600350812.525928974,"), std::string::npos);
}

TEST(RecordedRun, ZeroStepsGiveNoSample) {
    RunOptions options;
    options.MaxSteps = 0;
    RunSummary summary;
    EXPECT_TRUE(Lines(options, &summary).empty());
    // No step, no approach; the speed and distance the start left.
    EXPECT_EQ(SummaryLine(summary),
              "steps=0 time_s=0 autopause_step=-1 autopause_time_s=-1 jupiter_closest_m= jupiter_closest_time_s= "
              "speed_m_s=46045.9681484632747015 sun_distance_m=149600000000");
}

// Ending at the auto-pause is ending with the step that fired it: the same
// state and approach as a run limited to that many steps, which would go on
// past it.
TEST(RecordedRun, UntilTheAutoPause) {
    RunOptions options;
    options.SpeedText = "40000";
    options.JupiterOn = false;
    options.UntilAutoPause = true;
    RunSummary until;
    Lines(options, &until);
    ASSERT_GT(until.AutoPauseStep, 0);
    EXPECT_EQ(until.Steps, until.AutoPauseStep);
    EXPECT_EQ(until.Time, until.AutoPauseTime + LongStep);
    EXPECT_GT(until.EndSunDistance, AutoPauseDistance);

    options.UntilAutoPause = false;
    options.MaxSteps = until.AutoPauseStep;
    RunSummary limited;
    Lines(options, &limited);
    EXPECT_EQ(SummaryLine(limited), SummaryLine(until));
}

TEST(RecordedRun, AnInterruptStopsAtTheNextSample) {
    std::atomic<bool> interrupt{false};
    RunOptions options;
    options.Interrupt = &interrupt;
    int samples = 0;
    const RunSummary summary = RecordRun(options, [&](const std::string&) {
        if (++samples == 2) interrupt = true;
    });
    EXPECT_TRUE(summary.Interrupted);
    EXPECT_EQ(summary.Steps, 12000);
    EXPECT_EQ(summary.Time, X(12000.0L));
}

TEST(RecordedRun, BadSpeedFailsBeforeAnySample) {
    RunOptions options;
    options.SpeedText = "16260,5";
    options.DecimalSeparator = '.';
    int samples = 0;
    try {
        RecordRun(options, [&](const std::string&) { ++samples; });
        FAIL() << "accepted";
    } catch (const SimError& e) {
        EXPECT_EQ(e.message(), "'16260,5' ist kein gültiger Gleitkommawert");
    }
    EXPECT_EQ(samples, 0);
}

TEST(CsvSampleLine, QuotesFieldsWithCommasOrQuotes) {
    SimState s;
    ReadoutTexts texts{"1", "2,5", {"3", "4", "5"}, "say \"hi\""};
    const std::string line = CsvSampleLine(s, texts);
    const std::string expectedEnd = ",950,250,67,467,1,3,4,5,\"say \"\"hi\"\"\",\"2,5\"";
    ASSERT_GE(line.size(), expectedEnd.size());
    EXPECT_EQ(line.substr(line.size() - expectedEnd.size()), expectedEnd);
}

}  // namespace
}  // namespace raumsonde
