/*
 * Draws a bar and text on one terminal line, decides when a plain progress line is due in a log,
 * and formats a remaining time.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace raumsonde {

ProgressBar::ProgressBar(bool enabled, std::size_t width) : enabled_(enabled), width_(width) {}

void ProgressBar::Show(std::size_t filled, const std::string& text) {
    if (!enabled_) return;
    filled = std::min(filled, width_);
    std::string line(filled, '#');
    line.append(width_ - filled, '.');
    line = "[" + line + "] " + text;
    // Identical frames are skipped, so frequent calls with unchanged counts write nothing to
    // stderr.
    if (shown_ && line == last_) return;
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    shown_ = true;
    last_ = std::move(line);
}

void ProgressBar::Finish() {
    if (shown_) std::fputs("\r\033[K", stderr);
}

ProgressLines::ProgressLines(std::function<double()> now, std::size_t done, double minSeconds, double minShare)
    : now_(std::move(now)), lastDone_(done), lastTime_(now_()), minSeconds_(minSeconds), minShare_(minShare) {}

bool ProgressLines::Due(std::size_t done, std::size_t total) {
    if (done >= total || done <= lastDone_) return false;
    // With total 200 and minShare 0.1, a line needs at least 20 more finished launches since the
    // last one.
    if (static_cast<double>(done - lastDone_) < minShare_ * static_cast<double>(total)) return false;
    const double t = now_();
    if (t - lastTime_ < minSeconds_) return false;
    lastDone_ = done;
    lastTime_ = t;
    return true;
}

std::string DurationText(double seconds) {
    // Rounds half up: 59.5 s becomes 60 and so prints as 1 min 00 s.
    const long s = static_cast<long>(seconds + 0.5);
    char buf[64];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s / 60 % 60);
    else if (s >= 60) std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld s", s);
    return buf;
}

}  // namespace raumsonde
