// A host for the run loop that records what the loop asks of it and lets a
// test act "between two steps", as a window's handlers would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "run.h"

namespace raumsonde::testing {

// Every field of two states, bit for bit (Extended padding excluded).
inline ::testing::AssertionResult SameState(const SimState& a, const SimState& b) {
    const auto same = [](Extended x, Extended y) { return std::memcmp(&x, &y, 10) == 0; };
    const Extended SimState::*extended[] = {
        &SimState::AccelX, &SimState::AccelY, &SimState::EarthAccelX, &SimState::SunAccelX,
        &SimState::EarthAccelY, &SimState::SunAccelY, &SimState::ProbeVX, &SimState::ProbeVY,
        &SimState::ProbeSpeed, &SimState::ProbeX, &SimState::ProbeY, &SimState::SunDistance,
        &SimState::TimeStep, &SimState::Time, &SimState::EarthDistance, &SimState::JupiterAccelX,
        &SimState::JupiterAccelY, &SimState::JupiterDistance};
    for (std::size_t i = 0; i < std::size(extended); ++i) {
        if (!same(a.*extended[i], b.*extended[i])) return ::testing::AssertionFailure() << "extended field #" << i;
    }
    const double SimState::*doubles[] = {&SimState::EarthX, &SimState::EarthY, &SimState::StartSpeed,
                                         &SimState::EarthPhase, &SimState::JupiterX, &SimState::JupiterY,
                                         &SimState::JupiterMass};
    for (std::size_t i = 0; i < std::size(doubles); ++i) {
        if (std::memcmp(&(a.*doubles[i]), &(b.*doubles[i]), sizeof(double)) != 0) {
            return ::testing::AssertionFailure() << "double field #" << i;
        }
    }
    if (a.StepCount != b.StepCount || a.Paused != b.Paused) return ::testing::AssertionFailure() << "count or flag";
    return ::testing::AssertionSuccess();
}

class RecordingHost : public RunHost {
public:
    explicit RecordingHost(SimState& s) : s(s) {}

    // Called at each ProcessMessages; may change the state like a handler.
    std::function<void(RecordingHost&)> onEvents;
    // Called at each sample.
    std::function<void(RecordingHost&)> onSample;

    void ProcessMessages() override {
        ++eventPumps;
        if (onEvents) onEvents(*this);
    }
    void Started(const StartValues& start) override {
        penRow = start.PenRow;
        continueVisible = false;
        pauseVisible = true;
        log.push_back("start, pen " + std::to_string(start.PenRow));
    }
    std::int32_t QuietPasses() override { return quietPasses; }
    void AwaitEvents() override { ++awaits; }
    void WaitBeforeSample() override { sleeps.push_back(SampleDelayMs(scrollBar)); }
    void Sample(const SimState& state) override {
        samples.push_back(state);
        if (onSample) onSample(*this);
    }
    void AutoPaused() override {
        autoPauses.push_back(s);
        ClickPause();
        log.push_back("auto-pause");
    }
    void AutoPauseSettled() override {
        // As the window: a handler that hid "Weiter" in between leaves the
        // focus where it is.
        log.push_back(continueVisible ? "focus Weiter" : "focus Weiter skipped");
    }
    void ClickPause() {  // the "Pause" handler
        s.Paused = true;
        pauseVisible = false;
        continueVisible = true;
    }
    void PressContinue() {  // the "Weiter" handler
        s.Paused = false;
        continueVisible = false;
        pauseVisible = true;
    }

    SimState& s;
    long eventPumps = 0;
    long awaits = 0;
    int scrollBar = 300;
    std::int32_t quietPasses = 1;
    int penRow = -1;
    bool pauseVisible = true, continueVisible = false;
    std::vector<int> sleeps;
    std::vector<SimState> samples;
    std::vector<SimState> autoPauses;
    std::vector<std::string> log;
};

}  // namespace raumsonde::testing
