// The window of the browser edition without its controls: the run, the two
// charts, the readouts and the pause pair, driven by the commands the page's
// controls post. The page (HTML, scripts) shows what this holds; the core
// runs on a Web Worker in WebAssembly and knows no browser.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orbit_chart.h"
#include "pixel_mapping.h"
#include "run.h"
#include "sim_state.h"
#include "velocity_chart.h"

namespace raumsonde {

// What the page's controls ask of the run, in the order the user gave them.
enum class PageCommand {
    Start,     // "START", with the start-speed text and the Jupiter switch
    Pause,     // "Pause"
    Continue,  // "Weiter"
    New,       // "Neu"
    Clear,     // "Löschen"
    Quit,      // "Ende": in a browser the run stops and the info page comes back
};

// The six readouts in the order the window writes them.
enum PageReadout { ReadoutSpeed, ReadoutDistance, ReadoutDay, ReadoutMonth, ReadoutYear, ReadoutYears, ReadoutCount };

class PageCore final : private RunHost {
public:
    // `stepLimit` of 0 or more stops every run after that many steps, as a
    // "Neu" would but leaving charts and readouts (the tests' limit).
    explicit PageCore(char decimalSeparator, std::int64_t stepLimit = -1);
    ~PageCore() override;

    // Post — a command for the next processing of the page's events: between
    // two passes of the run in progress, or at the next Advance when idle.
    void Post(PageCommand command, std::string speedText = {}, bool jupiterOn = false);

    enum class Activity { Idle, Stepping, SampleDue, Paused };
    // Advance — the page's events, then one pass of the run in progress.
    // Idle: no run (any more); Stepping: call again; SampleDue: a sample is
    // due, call again after its delay (pace); Paused: call again when a
    // command has been posted. A failure ends the run and is kept for
    // TakeError.
    Activity Advance();

    // How many steps a pass may take at most before the page's events are
    // processed again (samples always end a pass). The worker sets it so
    // that a pass stays well within a screen frame.
    void SetQuietPasses(std::int32_t passes);

    bool RunInProgress() const { return run_ != nullptr; }
    const SimState& State() const { return state_; }

    // What the page shows.
    const OrbitChart& Orbit() const { return orbit_; }
    const VelocityChart& Velocity() const { return velocity_; }
    struct Rect {
        int X, Y, Width, Height;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    // The parts of each chart drawn since ForgetChanges, within the picture.
    const std::vector<Rect>& OrbitChanges() const { return orbitChanges_; }
    const std::vector<Rect>& VelocityChanges() const { return velocityChanges_; }
    // The planet markers of the latest sample, none after a reset; whether
    // they changed since ForgetChanges.
    const std::optional<std::pair<Pixel, Pixel>>& Markers() const { return markers_; }
    bool MarkersChanged() const { return markersChanged_; }
    void ForgetChanges();

    const std::string& Readout(PageReadout field) const { return readouts_[field]; }
    // "Pause" shown and "Weiter" hidden (else the other way round).
    bool PauseShown() const { return pauseShown_; }
    // The step count of the latest sample shown; -1 before the first.
    std::int32_t SampleStep() const { return sampleStep_; }
    // How many posted commands have been handled.
    std::uint64_t CommandsHandled() const { return handled_; }
    // The text of the error box to show, once; empty when there is none.
    std::string TakeError();
    // Whether the auto-pause wants the focus on "Weiter", once.
    bool TakeFocusOnContinue();

private:
    struct Posted {
        PageCommand Command;
        std::string SpeedText;
        bool JupiterOn;
    };

    // The handlers, as the desktop window names them.
    void Button1Click(const std::string& speedText, bool jupiterOn);  // START
    void Button2Click();                                              // Ende
    void Button3Click();                                              // Neu
    void Button4Click();                                              // Pause
    void Button5Click();                                              // Weiter
    void Button9Click();                                              // Löschen
    void ResetSimulation();
    void ShowCalendarDate(double julianDay);
    void HandleCommands();
    void Fail(const std::string& message);
    void Changed(std::vector<Rect>& changes, Rect r);

    // RunHost
    void ProcessMessages() override;
    std::int32_t QuietPasses() override;
    void Started(const StartValues& start) override;
    void WaitBeforeSample() override;
    void Sample(const SimState& s) override;
    void AutoPaused() override;
    void AutoPauseSettled() override;
    bool MayComputeAhead() override { return false; }

    const char separator_;
    const std::int64_t stepLimit_;
    SimState state_;
    std::unique_ptr<SteppedRun> run_;
    bool inPass_ = false;
    std::deque<Posted> posted_;
    std::uint64_t handled_ = 0;
    std::int32_t quietPasses_ = SampleInterval;

    OrbitChart orbit_;
    VelocityChart velocity_;
    std::vector<Rect> orbitChanges_, velocityChanges_;
    std::optional<std::pair<Pixel, Pixel>> markers_;
    bool markersChanged_ = false;
    std::array<std::string, ReadoutCount> readouts_;
    bool pauseShown_ = true;
    std::int32_t sampleStep_ = -1;
    std::string error_;
    bool focusOnContinue_ = false;
};

}  // namespace raumsonde
