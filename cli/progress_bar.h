// The runner's progress on one line of a terminal: a bar and a text beside
// it, redrawn only when either changes; nothing when stderr is no terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace raumsonde {

class ProgressBar {
public:
    // Shown only when `enabled` (stderr is a terminal); `width` in characters.
    ProgressBar(bool enabled, std::size_t width);
    // `filled` of the bar's width, clamped to 0..width.
    void Show(std::size_t filled, const std::string& text);
    // Clears the line, if anything was shown.
    void Finish();

private:
    bool enabled_;
    std::size_t width_;
    bool shown_ = false;
    std::string last_;
};

// Where stderr is no terminal (a batch job's log), a long task says how far
// it is on a plain line now and then: when a tenth of the work and a minute
// have both passed since the last line (or the start), whichever takes
// longer. Nothing at the end, where the task's own closing line stands.
class ProgressLines {
public:
    // `now` gives seconds on a steady clock; `done` at the start (work
    // already done before, such as a journal's launches) counts as shown.
    ProgressLines(std::function<double()> now, std::size_t done, double minSeconds = 60, double minShare = 0.1);
    // Whether a line is due with `done` of `total` finished; if so, it
    // counts as shown.
    bool Due(std::size_t done, std::size_t total);

private:
    std::function<double()> now_;
    std::size_t lastDone_;
    double lastTime_, minSeconds_, minShare_;
};

// "42 s", "3 min 05 s", "2 h 07 min": a time left, rounded to the second.
std::string DurationText(double seconds);

}  // namespace raumsonde
