// Drives a window test by what the window has done, never by the clock: a
// script of steps, each of which waits for a state (samples taken, a pause
// seen by the run, a run ended, a box shown) and then acts. A loaded or slow
// machine only makes the script take longer; it cannot change what it sees.
//
// The states are looked at whenever the window processes events: in a run's
// loop once per sample, in a paused run's wait, in a sample's delay, in a
// message box, and in the idle event loop.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "constants.h"
#include "form1.h"

namespace raumsonde::testing {

class Script : public QObject {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    explicit Script(QObject* parent = nullptr) : QObject(parent) {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    }

    // Adds a step: once the previous step's action has returned and `when`
    // holds, `action` runs, from the event loop on its own. (Events an action
    // processes itself, as a key click does, see no further step.)
    Script& Then(Condition when, Action action) {
        steps_.push_back({std::move(when), std::move(action), Kind::AfterReturn});
        return *this;
    }
    Script& Then(Action action) { return Then([] { return true; }, std::move(action)); }
    // The same for an action that starts a run or opens a message box: the
    // script goes on inside it, while the action has not returned.
    Script& Begin(Condition when, Action action) {
        steps_.push_back({std::move(when), std::move(action), Kind::Inside});
        return *this;
    }
    Script& Begin(Action action) { return Begin([] { return true; }, std::move(action)); }
    // A step whose action runs at once, in the very event processing in
    // which `when` was found to hold: for acting in a passing state (a
    // sample's delay). The action must not block.
    Script& At(Condition when, Action action) {
        steps_.push_back({std::move(when), std::move(action), Kind::AtOnce});
        return *this;
    }

    void Start() { poll_.start(); }
    // Every step has acted and every action has returned.
    bool Done() const { return next_ == steps_.size() && running_ == 0 && !scheduled_; }
    // Starts the script and processes events until it is done.
    void Run() {
        Start();
        while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    enum class Kind { AfterReturn, Inside, AtOnce };
    struct Step {
        Condition When;
        Action Do;
        Kind How;
    };

    void Poll() {
        if (scheduled_ || awaitingReturn_ || next_ == steps_.size()) return;
        if (!steps_[next_].When()) return;
        const Step& step = steps_[next_++];
        if (next_ == steps_.size()) poll_.stop();
        if (step.How == Kind::AtOnce) {
            step.Do();
            return;
        }
        scheduled_ = true;
        QTimer::singleShot(0, this, [this, action = step.Do, inside = step.How == Kind::Inside] {
            scheduled_ = false;
            awaitingReturn_ = !inside;
            ++running_;
            action();
            --running_;
            awaitingReturn_ = false;
        });
    }

    QTimer poll_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool scheduled_ = false;
    bool awaitingReturn_ = false;
    int running_ = 0;
};

// The samples the current (or last) run has taken.
inline std::int32_t Samples(const TForm1& f) { return f.State.StepCount / SampleInterval; }

// Stops a run before its next step, as "Neu" does, without touching the
// charts.
inline void Stop(TForm1& f) { f.State.Time = StopMarkerTime; }

}  // namespace raumsonde::testing
