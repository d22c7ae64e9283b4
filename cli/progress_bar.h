// The runner's progress on one line of a terminal: a bar and a text beside
// it, redrawn only when either changes; nothing when stderr is no terminal.
#pragma once

#include <cstddef>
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

// "42 s", "3 min 05 s", "2 h 07 min": a time left, rounded to the second.
std::string DurationText(double seconds);

}  // namespace raumsonde
