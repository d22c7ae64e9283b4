#include "page_core.h"

#include <algorithm>

#include "chart_pictures.h"
#include "constants.h"
#include "error_text.h"
#include "errors.h"
#include "readouts.h"

namespace raumsonde {

namespace {

// More separate changes than this between two looks are shown as one.
constexpr std::size_t kMaxChanges = 32;

PageCore::Rect Whole() { return {0, 0, ChartWidth, ChartHeight}; }

}  // namespace

PageCore::PageCore(char decimalSeparator, std::int64_t stepLimit)
    : separator_(decimalSeparator),
      stepLimit_(stepLimit),
      orbit_(BuiltInChartPictures().Orbit, BuiltInChartPictures().OrbitLabels),
      velocity_(BuiltInChartPictures().Velocity) {
    // As the window shows itself: the launch date, the orbit names.
    ShowCalendarDate(static_cast<double>(LaunchJulianDay));
    orbit_.DrawOrbitLabels();
    Changed(orbitChanges_, Whole());
    Changed(velocityChanges_, Whole());
}

PageCore::~PageCore() = default;

void PageCore::Post(PageCommand command, std::string speedText, bool jupiterOn) {
    posted_.push_back({command, std::move(speedText), jupiterOn});
}

void PageCore::SetQuietPasses(std::int32_t passes) { quietPasses_ = std::clamp<std::int32_t>(passes, 1, SampleInterval); }

PageCore::Activity PageCore::Advance() {
    if (!run_) {
        // Idle: the page's events alone; a START among them starts a run.
        ProcessMessages();
        return run_ ? Activity::Stepping : Activity::Idle;
    }
    SteppedRun::Pass pass = SteppedRun::Pass::Ended;
    inPass_ = true;
    try {
        pass = run_->Advance();
    } catch (const SimError& e) {
        Fail(e.message());
    }
    inPass_ = false;
    switch (pass) {
    case SteppedRun::Pass::Stepping:
        return Activity::Stepping;
    case SteppedRun::Pass::SampleDue:
        return Activity::SampleDue;
    case SteppedRun::Pass::Paused:
        return Activity::Paused;
    case SteppedRun::Pass::Ended:
        break;
    }
    run_.reset();
    return Activity::Idle;
}

void PageCore::ForgetChanges() {
    orbitChanges_.clear();
    velocityChanges_.clear();
    markersChanged_ = false;
}

std::string PageCore::TakeError() { return std::exchange(error_, std::string()); }

bool PageCore::TakeFocusOnContinue() { return std::exchange(focusOnContinue_, false); }

void PageCore::Fail(const std::string& message) { error_ = ErrorBoxText(message); }

void PageCore::Changed(std::vector<Rect>& changes, Rect r) {
    const int left = std::max(r.X, 0), top = std::max(r.Y, 0);
    const int right = std::min(r.X + r.Width, ChartWidth), bottom = std::min(r.Y + r.Height, ChartHeight);
    if (left >= right || top >= bottom) return;
    changes.push_back({left, top, right - left, bottom - top});
    if (changes.size() <= kMaxChanges) return;
    Rect all = changes.front();
    for (const Rect& c : changes) {
        const int l = std::min(all.X, c.X), t = std::min(all.Y, c.Y);
        all = {l, t, std::max(all.X + all.Width, c.X + c.Width) - l, std::max(all.Y + all.Height, c.Y + c.Height) - t};
    }
    changes.assign(1, all);
}

void PageCore::ShowCalendarDate(double julianDay) {
    const DateTexts date = CalendarDateTexts(julianDay);
    readouts_[ReadoutDay] = date.Day;
    readouts_[ReadoutMonth] = date.Month;
    readouts_[ReadoutYear] = date.Year;
}

// ---------------------------------------------------------------- commands

void PageCore::Button1Click(const std::string& speedText, bool jupiterOn) {
    try {
        if (inPass_) {
            // From inside the run's events: the new run takes the loop over.
            RunSimulation(state_, *this, speedText, jupiterOn, separator_);
        } else {
            // Idle, or a run started by an earlier command of the same events
            // that has not taken a pass yet: a run of its own.
            RunHost& host = *this;
            run_ = std::make_unique<SteppedRun>(state_, host, PrepareStart(speedText, separator_), jupiterOn);
        }
    } catch (const SimError& e) {
        Fail(e.message());
    }
}

void PageCore::Button2Click() {
    // The page stays: the run stops as at "Ende", and with the pause gone
    // the pair shows "Pause" again, ready for the next START.
    state_.Paused = false;
    state_.Time = StopMarkerTime;
    pauseShown_ = true;
}

void PageCore::Button3Click() { ResetSimulation(); }

void PageCore::Button4Click() {
    state_.Paused = true;
    pauseShown_ = false;
}

void PageCore::Button5Click() {
    state_.Paused = false;
    pauseShown_ = true;
}

void PageCore::Button9Click() {
    ResetSimulation();
    velocity_.RestoreVelocityChart();
    Changed(velocityChanges_, Whole());
}

void PageCore::ResetSimulation() {
    state_.Time = StopMarkerTime;
    markers_.reset();
    markersChanged_ = true;
    orbit_.RestoreOrbitChart();
    Changed(orbitChanges_, Whole());
    state_.Paused = false;
    pauseShown_ = true;
    readouts_[ReadoutSpeed].clear();
    readouts_[ReadoutDistance].clear();
    orbit_.DrawOrbitLabels();
}

// ---------------------------------------------------------------- run host

void PageCore::ProcessMessages() {
    // A test's step limit ends the run here, at the top of a pass (or in the
    // auto-pause), as a stop command would; the runner's --max-steps stops
    // at the same place.
    if (run_ && stepLimit_ >= 0 && state_.StepCount >= stepLimit_ && state_.Time <= TimeHorizon)
        state_.Time = StopMarkerTime;
    HandleCommands();
}

void PageCore::HandleCommands() {
    while (!posted_.empty()) {
        const Posted p = std::move(posted_.front());
        posted_.pop_front();
        ++handled_;
        switch (p.Command) {
        case PageCommand::Start:
            Button1Click(p.SpeedText, p.JupiterOn);
            break;
        case PageCommand::Pause:
            Button4Click();
            break;
        case PageCommand::Continue:
            Button5Click();
            break;
        case PageCommand::New:
            Button3Click();
            break;
        case PageCommand::Clear:
            Button9Click();
            break;
        case PageCommand::Quit:
            Button2Click();
            break;
        }
    }
}

std::int32_t PageCore::QuietPasses() {
    if (stepLimit_ < 0) return quietPasses_;
    const std::int64_t left = std::max<std::int64_t>(1, stepLimit_ - state_.StepCount);
    return static_cast<std::int32_t>(std::min<std::int64_t>(quietPasses_, left));
}

void PageCore::Started(const StartValues& start) {
    pauseShown_ = true;
    velocity_.BeginVelocityCurve(start.PenRow);
}

// The page waited the sample's delay; what came meanwhile is handled now.
void PageCore::WaitBeforeSample() { HandleCommands(); }

void PageCore::Sample(const SimState& s) {
    const OrbitChart::SamplePixels p = orbit_.PlotOrbitSample(s);
    Changed(orbitChanges_, {p.Probe.x, p.Probe.y, 1, 1});
    markers_ = std::make_pair(p.Earth, p.Jupiter);
    markersChanged_ = true;
    const Pixel from = velocity_.PenPosition();
    velocity_.ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
    const Pixel to = velocity_.PenPosition();
    // Pixel coordinates are 32-bit; a far pen gives a box the clipping cuts.
    const std::int64_t left = std::min(from.x, to.x), top = std::min(from.y, to.y);
    const std::int64_t right = std::max(from.x, to.x), bottom = std::max(from.y, to.y);
    const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1, ChartWidth + 1)); };
    Changed(velocityChanges_, {clamp(left), clamp(top), clamp(right) - clamp(left) + 1, clamp(bottom) - clamp(top) + 1});
    // The texts last: when the speed cannot be shown, the charts have their
    // sample and the readouts keep the last one.
    ReadoutTexts t = MakeReadouts(s, separator_);
    readouts_[ReadoutSpeed] = std::move(t.Speed);
    readouts_[ReadoutDistance] = std::move(t.Distance);
    readouts_[ReadoutDay] = std::move(t.Date.Day);
    readouts_[ReadoutMonth] = std::move(t.Date.Month);
    readouts_[ReadoutYear] = std::move(t.Date.Year);
    readouts_[ReadoutYears] = std::move(t.Years);
    sampleStep_ = s.StepCount;
}

// The run's own pause is the "Pause" command's.
void PageCore::AutoPaused() { Button4Click(); }

void PageCore::AutoPauseSettled() {
    if (!pauseShown_) focusOnContinue_ = true;
}

}  // namespace raumsonde
