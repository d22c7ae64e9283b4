// The progress lines of a batch job's log: a tenth of the work and a minute
// since the last line, whichever takes longer; time given by the test.
#include <gtest/gtest.h>

#include <cstddef>

#include "progress_bar.h"

namespace raumsonde {
namespace {

TEST(ProgressLines, ATenthAndAMinuteWhicheverTakesLonger) {
    double now = 1000;
    ProgressLines lines([&now] { return now; }, 20);  // 20 of 100 done before the start
    struct Step {
        double seconds;  // since the start
        std::size_t done;
        bool due;
    };
    const Step steps[] = {
        {30, 25, false},    // half a minute, 5 more
        {45, 30, false},    // a tenth, but not yet a minute
        {60, 30, true},
        {100, 40, false},   // a tenth since the last line, 40 s after it
        {120, 40, true},
        {300, 45, false},   // three minutes, but only 5 more
        {900, 99, true},
        {2000, 100, false},  // the end has a line of its own
    };
    for (const Step& s : steps) {
        now = 1000 + s.seconds;
        EXPECT_EQ(lines.Due(s.done, 100), s.due) << s.seconds << " s, " << s.done << " done";
    }
}

TEST(ProgressLines, FewLaunchesEachAtMostOncePerMinute) {
    double now = 0;
    ProgressLines lines([&now] { return now; }, 0);
    EXPECT_FALSE(lines.Due(1, 3));  // a third at once: not yet a minute
    now = 61;
    EXPECT_TRUE(lines.Due(1, 3));
    EXPECT_FALSE(lines.Due(1, 3));  // nothing new
    now = 200;
    EXPECT_TRUE(lines.Due(2, 3));
}

}  // namespace
}  // namespace raumsonde
