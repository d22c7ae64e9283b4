// The browser edition's core: what its commands do to the run, the charts
// and the readouts, and that a run through it shows what the runner records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_pictures.h"
#include "chart_test_support.h"
#include "page_core.h"
#include "recorded_run.h"
#include "run_charts.h"

namespace raumsonde {
namespace {

using Activity = PageCore::Activity;

// Advances until the core waits for the user (paused, idle); a due sample's
// delay is taken as over at once. Returns what stopped it.
Activity Settle(PageCore& core, std::vector<Activity>* seen = nullptr) {
    for (;;) {
        const Activity a = core.Advance();
        if (seen) seen->push_back(a);
        if (a == Activity::Idle || a == Activity::Paused) return a;
    }
}

std::vector<std::string> Readouts(const PageCore& core) {
    std::vector<std::string> out;
    for (int f = 0; f < ReadoutCount; ++f) out.push_back(core.Readout(static_cast<PageReadout>(f)));
    return out;
}

RgbImage LabelledOrbit() {
    OrbitChart chart(BuiltInChartPictures().Orbit, BuiltInChartPictures().OrbitLabels);
    chart.DrawOrbitLabels();
    return chart.Picture();
}

TEST(PageCore, StartsAsTheWindowShowsItself) {
    PageCore core(',');
    EXPECT_EQ(Readouts(core), (std::vector<std::string>{"", "", "19", "1", "2006", ""}));
    EXPECT_TRUE(core.PauseShown());
    EXPECT_EQ(core.Orbit().Picture(), LabelledOrbit());
    EXPECT_EQ(core.Velocity().Picture(), BuiltInChartPictures().Velocity);
    // The page draws everything once.
    EXPECT_EQ(core.OrbitChanges(), (std::vector<PageCore::Rect>{{0, 0, 1000, 500}}));
    EXPECT_EQ(core.VelocityChanges(), (std::vector<PageCore::Rect>{{0, 0, 1000, 500}}));
    EXPECT_EQ(core.Advance(), Activity::Idle);
    EXPECT_FALSE(core.RunInProgress());
}

// What the runner records for the same launch and step limit: its pictures
// and the texts of its last sample.
struct Recorded {
    RgbImage Orbit, Velocity;
    std::vector<std::string> Last;
    std::int32_t LastStep = -1;
};
Recorded Record(const char* speed, bool jupiter, std::int64_t steps, char separator) {
    class LastTexts final : public SampleSink {
    public:
        void Sample(const SimState& s, const ReadoutTexts& t) override {
            texts = {t.Speed, t.Distance, t.Date.Day, t.Date.Month, t.Date.Year, t.Years};
            step = s.StepCount;
        }
        std::vector<std::string> texts;
        std::int32_t step = -1;
    } last;
    RunCharts charts(BuiltInChartPictures());
    RunOptions options;
    options.SpeedText = speed;
    options.JupiterOn = jupiter;
    options.MaxSteps = steps;
    options.DecimalSeparator = separator;
    RecordRun(options, {&charts, &last});
    return {charts.Orbit.Picture(), charts.Velocity.Picture(), last.texts, last.step};
}

TEST(PageCore, ARunShowsWhatTheRunnerRecords) {
    struct Case {
        const char* speed;
        bool jupiter;
        std::int64_t limit;
        std::int32_t quietPasses;
    };
    // Limits on and off a sample's step, passes that do and do not divide
    // the sample interval; the last one passes its auto-pause, which the
    // runner continues at once and the test with "Weiter".
    for (const Case& c : {Case{"16260", true, 60000, 6000}, Case{"13670", false, 47000, 1700},
                          Case{"1000000", true, 400000, 6000}}) {
        SCOPED_TRACE(c.speed);
        PageCore core('.', c.limit);
        core.SetQuietPasses(c.quietPasses);
        core.Post(PageCommand::Start, c.speed, c.jupiter);
        while (Settle(core) == Activity::Paused) {
            EXPECT_TRUE(core.TakeFocusOnContinue());
            core.Post(PageCommand::Continue);
        }
        const Recorded expected = Record(c.speed, c.jupiter, c.limit, '.');
        EXPECT_EQ(core.State().StepCount, c.limit);
        EXPECT_EQ(core.SampleStep(), expected.LastStep);
        EXPECT_EQ(Readouts(core), expected.Last);
        EXPECT_EQ(core.Orbit().Picture(), expected.Orbit);
        EXPECT_EQ(core.Velocity().Picture(), expected.Velocity);
        ASSERT_TRUE(core.Markers().has_value());
    }
}

TEST(PageCore, TheAutoPauseShowsWeiterOnceAndWantsTheFocusThere) {
    PageCore core(',');
    core.Post(PageCommand::Start, "1000000", false);
    std::vector<Activity> seen;
    ASSERT_EQ(Settle(core, &seen), Activity::Paused);
    EXPECT_FALSE(core.PauseShown());
    EXPECT_TRUE(core.State().Paused);
    EXPECT_TRUE(core.TakeFocusOnContinue());
    EXPECT_FALSE(core.TakeFocusOnContinue());
    const std::int32_t steps = core.State().StepCount;
    EXPECT_EQ(core.Advance(), Activity::Paused);  // no command: no step
    EXPECT_EQ(core.State().StepCount, steps);
    core.Post(PageCommand::Continue);
    for (int i = 0; i < 200; ++i) core.Advance();
    EXPECT_TRUE(core.PauseShown());
    EXPECT_GT(core.State().StepCount, steps + 6000);
    EXPECT_FALSE(core.TakeFocusOnContinue());  // once per run
    EXPECT_EQ(core.CommandsHandled(), 2u);
}

TEST(PageCore, NeuAndLoeschenStopWipeAndClear) {
    for (const PageCommand command : {PageCommand::New, PageCommand::Clear}) {
        const bool clear = command == PageCommand::Clear;
        SCOPED_TRACE(clear ? "Löschen" : "Neu");
        PageCore core(',');
        core.Post(PageCommand::Start, "16260", true);
        for (int i = 0; i < 4; ++i) core.Advance();  // a few samples
        core.Post(PageCommand::Pause);
        ASSERT_EQ(Settle(core), Activity::Paused);
        const std::vector<std::string> before = Readouts(core);
        ASSERT_FALSE(before[ReadoutSpeed].empty());
        const RgbImage curve = core.Velocity().Picture();
        core.ForgetChanges();
        core.Post(command);
        EXPECT_EQ(core.Advance(), Activity::Idle);  // the run ended without a further step
        EXPECT_TRUE(core.PauseShown());
        EXPECT_FALSE(core.State().Paused);
        EXPECT_EQ(core.Orbit().Picture(), LabelledOrbit());
        EXPECT_EQ(core.Velocity().Picture(), clear ? BuiltInChartPictures().Velocity : curve);
        EXPECT_EQ(core.VelocityChanges().empty(), !clear);
        EXPECT_EQ(core.OrbitChanges(), (std::vector<PageCore::Rect>{{0, 0, 1000, 500}}));
        EXPECT_FALSE(core.Markers().has_value());
        EXPECT_TRUE(core.MarkersChanged());
        std::vector<std::string> expected = before;
        expected[ReadoutSpeed].clear();
        expected[ReadoutDistance].clear();
        EXPECT_EQ(Readouts(core), expected);
    }
}

TEST(PageCore, AFailedStartShowsTheTextAndChangesNothing) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"16.260", "'16.260' ist kein gültiger Gleitkommawert."},
        {"<b>16260</b>", "'<b>16260</b>' ist kein gültiger Gleitkommawert."},
        {"", "'' ist kein gültiger Gleitkommawert."},
    };
    for (const Case& c : cases) {
        PageCore core(',');
        core.Post(PageCommand::Start, c.typed, true);
        EXPECT_EQ(core.Advance(), Activity::Idle);
        EXPECT_EQ(core.TakeError(), c.message);
        EXPECT_EQ(core.TakeError(), "");
        EXPECT_FALSE(core.RunInProgress());
    }
    // During a run: the run goes on as it was.
    PageCore core(',', 12000);
    core.Post(PageCommand::Start, "16260", true);
    core.Advance();
    core.Post(PageCommand::Start, "16.260", true);
    EXPECT_EQ(Settle(core), Activity::Idle);
    EXPECT_EQ(core.TakeError(), "'16.260' ist kein gültiger Gleitkommawert.");
    const Recorded alone = Record("16260", true, 12000, ',');
    EXPECT_EQ(Readouts(core), alone.Last);
}

TEST(PageCore, StartDuringARunBeginsANewCurveAndEndeStops) {
    PageCore core('.');
    core.Post(PageCommand::Start, "16260", true);
    for (int i = 0; i < 6; ++i) core.Advance();
    ASSERT_GT(core.State().StepCount, 6000);
    core.Post(PageCommand::Start, "13670", false);
    core.Advance();
    EXPECT_LT(core.State().StepCount, 6000);  // the new run from its start
    EXPECT_EQ(core.Velocity().PenPosition().x, 93);
    core.Post(PageCommand::Pause);
    core.Post(PageCommand::Quit);
    EXPECT_EQ(core.Advance(), Activity::Idle);
    EXPECT_TRUE(core.PauseShown());
    EXPECT_FALSE(core.State().Paused);
    EXPECT_EQ(core.State().Time, StopMarkerTime);
}

}  // namespace
}  // namespace raumsonde
