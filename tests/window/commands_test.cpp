// The commands as a user gives them: idle, during a run, while paused.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "constants.h"
#include "chart_image.h"
#include "chart_pictures.h"
#include "controls.h"
#include "form1.h"
#include "look.h"
#include "orbit_chart.h"
#include "pictures.h"
#include "run_script.h"

using raumsonde::TForm1;

namespace {

enum class From { Idle, IdleFlagSet, Stepping, Paused };

// What the window looks like a moment after a command.
struct Observed {
    bool InRun = false;
    bool Paused = false;
    bool ContinueShown = false;  // "Weiter" visible, "Pause" hidden
    bool Stepping = false;       // steps were taken between two looks
    bool NewRun = false;         // the step count started again
    bool OrbitClean = false;     // background and labels only
    bool VelocityClean = false;
    bool SpeedCleared = false;
    bool Closed = false;
};

raumsonde::RgbImage LabelledOrbitBackground() {
    const raumsonde::ChartPictures& pictures = raumsonde::BuiltInChartPictures();
    raumsonde::OrbitChart chart(pictures.Orbit, pictures.OrbitLabels);
    chart.DrawOrbitLabels();
    return chart.Picture();
}

using raumsonde::testing::Samples;
using raumsonde::testing::Script;
using raumsonde::testing::Stop;

// Leaves a first run's trail and curve, brings the window into `from`,
// issues `command` and looks twice: at the next event processing, and once
// the window has shown what it does next (the run took two more samples, was
// seen paused, or ended). Any run still going is then stopped.
Observed Issue(TForm1& f, From from, const std::function<void()>& command, bool startsARun) {
    Observed seen;
    std::int32_t before = 0, first = 0;
    int pausesSeen = 0, pausesAtFirst = 0;
    f.OnPausedSeen = [&] { ++pausesSeen; };
    Script script;
    script.Begin([&] { f.Button1->click(); });  // the first run
    script.Then([&] { return Samples(f) >= 2; }, [&] { Stop(f); });
    if (from == From::Stepping || from == From::Paused)
        script.Begin([&] { return !f.RunInProgress(); }, [&] { f.Button1->click(); });
    if (from == From::Paused)
        script.Then([&] { return f.RunInProgress() && Samples(f) >= 1; }, [&] { f.Button4->click(); });
    if (from == From::IdleFlagSet) script.Then([&] { return !f.RunInProgress(); }, [&] { f.Button4->click(); });
    const auto ready = [&] {
        switch (from) {
        case From::Idle: return !f.RunInProgress();
        case From::IdleFlagSet: return !f.RunInProgress() && f.State.Paused;
        case From::Stepping: return f.RunInProgress() && Samples(f) >= 1;
        case From::Paused: return f.RunInProgress() && pausesSeen > 0;
        }
        return false;
    };
    const auto issue = [&] {
        // A count no run of 100 years reaches: a new run starts from 0.
        if (f.RunInProgress()) f.State.StepCount = 1'500'000'000;
        before = f.State.StepCount;
        command();
    };
    if (startsARun) script.Begin(ready, issue);
    else script.Then(ready, issue);
    script.Then([&] {
        first = f.State.StepCount;
        pausesAtFirst = pausesSeen;
    });
    script.Then(
        [&] {
            return !f.RunInProgress() || pausesSeen > pausesAtFirst ||
                   f.State.StepCount - first >= 2 * raumsonde::SampleInterval;
        },
        [&] {
            seen.InRun = f.RunInProgress();
            seen.Paused = f.State.Paused;
            seen.ContinueShown = !f.Button5->isHidden() && f.Button4->isHidden();
            seen.Stepping = f.State.StepCount != first;
            seen.NewRun = first < before;
            seen.OrbitClean = f.OrbitChartPicture().Picture() == LabelledOrbitBackground();
            seen.VelocityClean =
                f.VelocityChartPicture().Picture() == raumsonde::BuiltInChartPictures().Velocity;
            seen.SpeedCleared = f.Edit2->text().isEmpty() && f.Edit3->text().isEmpty();
            seen.Closed = !f.isVisible();
            Stop(f);
        });
    script.Then([&] { return !f.RunInProgress(); }, [] {});
    script.Run();
    f.OnPausedSeen = nullptr;
    return seen;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void runActivityTable();
    void pageTable();
    void autoPauseOnceThenEnterContinues();
    void presetsChangeOnlyTheNextStart();
    void startTwiceLeavesTwoTrailsAndTwoCurves();
    void badStartSpeedDuringRunChangesNothing();
    void hostileStartSpeedsLeaveTheRunUntouched();
    void closingTheWindowEndsTheRun();
    void focusOnHiddenControlIsSkipped();
    void sampleWaitKeepsWindowAnswering();
    void tenThousandStartsInARow();
    void pauseWhileIdleThenStart();
    void startUpAndActivationOnce();

private:
    std::unique_ptr<TForm1> form_;
    QStringList errors_;
};

void CommandsTest::init() {
    form_ = std::make_unique<TForm1>();
    errors_.clear();
    form_->ReportError = [this](const QString& text) { errors_ << text; };
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->Button7->click();  // off the info page
}

void CommandsTest::runActivityTable() {
    struct Row {
        const char* Name;
        From Start;
        std::function<void(TForm1&)> Command;
        Observed Expected;
    };
    const auto start = [](TForm1& f) { f.Button1->click(); };
    const auto pause = [](TForm1& f) { f.Button4->click(); };
    const auto resume = [](TForm1& f) { f.Button5->click(); };
    const auto neu = [](TForm1& f) { f.Button3->click(); };
    const auto loeschen = [](TForm1& f) { f.Button9->click(); };
    const auto ende = [](TForm1& f) { f.Button2->click(); };
    const auto preset = [](TForm1& f) { f.RadioButton5->click(); };
    //                                 InRun  Paused Weiter Step   NewRun Orbit  Veloc. Speed  Closed
    const std::vector<Row> rows = {
        {"START idle", From::Idle, start, {true, false, false, true, false, false, false, false, false}},
        {"START stepping", From::Stepping, start, {true, false, false, true, true, false, false, false, false}},
        {"START paused", From::Paused, start, {true, false, false, true, true, false, false, false, false}},
        {"Pause idle", From::Idle, pause, {false, true, true, false, false, false, false, false, false}},
        {"Pause stepping", From::Stepping, pause, {true, true, true, false, false, false, false, false, false}},
        {"Weiter idle", From::IdleFlagSet, resume, {false, false, false, false, false, false, false, false, false}},
        {"Weiter paused", From::Paused, resume, {true, false, false, true, false, false, false, false, false}},
        {"Neu idle", From::Idle, neu, {false, false, false, false, false, true, false, true, false}},
        {"Neu stepping", From::Stepping, neu, {false, false, false, false, false, true, false, true, false}},
        {"Neu paused", From::Paused, neu, {false, false, false, false, false, true, false, true, false}},
        {"Löschen idle", From::Idle, loeschen, {false, false, false, false, false, true, true, true, false}},
        {"Löschen stepping", From::Stepping, loeschen, {false, false, false, false, false, true, true, true, false}},
        {"Löschen paused", From::Paused, loeschen, {false, false, false, false, false, true, true, true, false}},
        {"Ende idle", From::Idle, ende, {false, false, false, false, false, false, false, false, true}},
        {"Ende stepping", From::Stepping, ende, {false, false, false, false, false, false, false, false, true}},
        // "Ende" clears the flag but leaves the buttons: the window is gone.
        {"Ende paused", From::Paused, ende, {false, false, true, false, false, false, false, false, true}},
        {"preset stepping", From::Stepping, preset, {true, false, false, true, false, false, false, false, false}},
        {"preset paused", From::Paused, preset, {true, true, true, false, false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        init();
        // "Löschen" is reached on the velocity page.
        if (std::strncmp(row.Name, "Löschen", std::strlen("Löschen")) == 0) form_->RadioButton2->click();
        // Only START from idle starts a run in which the looks are taken;
        // a START during a run returns at once.
        const bool startsARun = row.Start == From::Idle && std::strncmp(row.Name, "START", 5) == 0;
        const Observed seen = Issue(*form_, row.Start, [&] { row.Command(*form_); }, startsARun);
        const Observed& want = row.Expected;
        const QByteArray name = row.Name;
        QVERIFY2(seen.InRun == want.InRun, name + ": run in progress");
        QVERIFY2(seen.Paused == want.Paused, name + ": pause flag");
        QVERIFY2(seen.ContinueShown == want.ContinueShown, name + ": Pause/Weiter pair");
        if (!seen.Closed) QVERIFY2(seen.ContinueShown == seen.Paused, name + ": pair follows the flag");
        QVERIFY2(seen.Stepping == want.Stepping, name + ": stepping");
        if (want.NewRun) QVERIFY2(seen.NewRun, name + ": a new run");
        QVERIFY2(seen.OrbitClean == want.OrbitClean, name + ": orbit chart wiped");
        QVERIFY2(seen.VelocityClean == want.VelocityClean, name + ": velocity chart wiped");
        if (want.SpeedCleared) QVERIFY2(seen.SpeedCleared, name + ": speed and distance cleared");
        QVERIFY2(seen.Closed == want.Closed, name + ": window closed");
        QVERIFY2(!form_->RunInProgress(), name + ": every run has ended");
        QVERIFY2(errors_.isEmpty(), name + ": no error box");
    }
}

void CommandsTest::pageTable() {
    struct Row {
        const char* Name;
        QPushButton* TForm1::*Button;  // pressed, or null for a radio button
        QRadioButton* TForm1::*Radio;
        bool InfoShown, VelocityShown;
        std::function<QWidget*(TForm1&)> Focus;  // empty: the focus stays where the click put it
    };
    const std::vector<Row> rows = {
        {"Geschwindigkeitskurven", nullptr, &TForm1::RadioButton2, false, true, [](TForm1& f) { return f.Button9; }},
        {"Info", &TForm1::Button6, nullptr, true, true, [](TForm1& f) { return f.Button7; }},
        {"Simulation", &TForm1::Button7, nullptr, false, true, [](TForm1& f) { return f.Button1; }},
        {"Bahnkurven", nullptr, &TForm1::RadioButton1, false, false, {}},
    };
    // The same in every run activity: idle first, then inside a run.
    for (bool inRun : {false, true}) {
        init();
        std::vector<QWidget*> focused;
        std::vector<std::pair<bool, bool>> pages;
        const auto walk = [&] {
            for (const Row& row : rows) {
                if (row.Button) (form_.get()->*row.Button)->click();
                else (form_.get()->*row.Radio)->click();
                pages.emplace_back(!form_->Panel5->isHidden(), !form_->panel_v->isHidden());
                focused.push_back(QApplication::focusWidget());
            }
        };
        if (inRun) {
            Script script;
            script.Then([&] { return Samples(*form_) >= 1; }, [&] {
                walk();
                Stop(*form_);
            });
            script.Start();
            form_->Button1->click();
            QVERIFY(script.Done());
        } else {
            walk();
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QByteArray name = QByteArray(rows[i].Name) + (inRun ? " during a run" : " idle");
            QVERIFY2(pages[i].first == rows[i].InfoShown, name + ": info page");
            QVERIFY2(pages[i].second == rows[i].VelocityShown, name + ": velocity page");
            if (rows[i].Focus) QVERIFY2(focused[i] == rows[i].Focus(*form_), name + ": focus");
        }
    }
}

void CommandsTest::autoPauseOnceThenEnterContinues() {
    std::set<std::int32_t> pausedAt;  // the loop may look at one pause several times
    bool focusOnContinue = false;
    std::int32_t stepsAtPause = 0;
    form_->OnPausedSeen = [&] { pausedAt.insert(form_->State.StepCount); };
    Script script;
    script.Then([&] { return !pausedAt.empty(); }, [&] {
        focusOnContinue = QApplication::focusWidget() == form_->Button5;
        stepsAtPause = form_->State.StepCount;
        // Enter on the focused "Weiter" continues the run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    script.Then([&] { return form_->State.StepCount - stepsAtPause >= 20 * raumsonde::SampleInterval; },
                [&] { Stop(*form_); });
    script.Start();
    form_->Button1->click();
    QVERIFY(script.Done());
    QCOMPARE(stepsAtPause, 9400388);
    QVERIFY(focusOnContinue);
    // Once continued, the run never paused again, though it stayed beyond
    // the distance for twenty samples.
    QCOMPARE(pausedAt.size(), std::size_t{1});
    QVERIFY(form_->State.StepCount > stepsAtPause);
    QVERIFY(form_->Button5->isHidden());
    QVERIFY(errors_.isEmpty());
}

void CommandsTest::presetsChangeOnlyTheNextStart() {
    // The already selected preset runs nothing: a typed speed stays.
    form_->Edit1->setText(QStringLiteral("12345"));
    form_->RadioButton3->click();
    QCOMPARE(form_->Edit1->text(), QStringLiteral("12345"));
    struct Preset {
        QRadioButton* TForm1::*Button;
        const char* Text;
        bool Jupiter;
    };
    for (const Preset& p : {Preset{&TForm1::RadioButton4, "16260", false}, Preset{&TForm1::RadioButton5, "16132", false},
                            Preset{&TForm1::RadioButton6, "15661", false}, Preset{&TForm1::RadioButton7, "13670", false},
                            Preset{&TForm1::RadioButton3, "16260", true}}) {
        (form_.get()->*p.Button)->click();
        QCOMPARE(form_->Edit1->text(), QString::fromLatin1(p.Text));
        QCOMPARE(form_->CheckBox1->isChecked(), p.Jupiter);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Button1));
    }
    // During a run: the run keeps its speed and switch.
    double massBefore = -1, massAfter = -1, speedBefore = -1, speedAfter = -1;
    Script script;
    script.Then([&] { return Samples(*form_) >= 1; }, [&] {
        massBefore = form_->State.JupiterMass;
        speedBefore = form_->State.StartSpeed;
        form_->RadioButton7->click();
    });
    script.Then([&] { return Samples(*form_) >= 3; }, [&] {
        massAfter = form_->State.JupiterMass;
        speedAfter = form_->State.StartSpeed;
        Stop(*form_);
    });
    script.Start();
    form_->Button1->click();
    QVERIFY(script.Done());
    QVERIFY(massBefore > 0);
    QCOMPARE(massAfter, massBefore);
    QCOMPARE(speedAfter, speedBefore);
    QCOMPARE(form_->Edit1->text(), QStringLiteral("13670"));
    QVERIFY(!form_->CheckBox1->isChecked());
}

void CommandsTest::startTwiceLeavesTwoTrailsAndTwoCurves() {
    // Sixty samples: some 75 days, long enough for the two probes to lie
    // pixels apart on the orbit chart.
    const auto runBriefly = [&](const char* speed) {
        form_->Edit1->setText(QString::fromLatin1(speed));
        Script script;
        script.Then([&] { return Samples(*form_) >= 60; }, [&] { Stop(*form_); });
        script.Start();
        form_->Button1->click();
        return std::make_pair(raumsonde::ChartImage(form_->OrbitChartPicture().Picture()),
                              raumsonde::ChartImage(form_->VelocityChartPicture().Picture()));
    };
    const auto [orbitOne, velocityOne] = runBriefly("16260");
    const auto [orbitTwo, velocityTwo] = runBriefly("13670");
    // Everything of the first run is still there after the second.
    const auto contains = [](const QImage& later, const QImage& earlier) {
        for (int y = 0; y < earlier.height(); ++y)
            for (int x = 0; x < earlier.width(); ++x)
                if ((earlier.pixel(x, y) & 0xFFFFFF) == 0 && (later.pixel(x, y) & 0xFFFFFF) != 0) return false;
        return true;
    };
    QVERIFY(orbitTwo != orbitOne);
    QVERIFY(contains(orbitTwo, orbitOne));
    QVERIFY(velocityTwo != velocityOne);
    QVERIFY(contains(velocityTwo, velocityOne));
    // Both curves start at column 93, in their own rows.
    const int rowOne = 467 - qRound(0.01 * (16260 + 29785.160148463274478 + 1 - 0.192));
    const int rowTwo = 467 - qRound(0.01 * (13670 + 29785.160148463274478 + 1 - 0.192));
    QCOMPARE(velocityTwo.pixel(93, rowOne) & 0xFFFFFF, 0u);
    QCOMPARE(velocityTwo.pixel(93, rowTwo) & 0xFFFFFF, 0u);
    QVERIFY(rowOne != rowTwo);
}

void CommandsTest::badStartSpeedDuringRunChangesNothing() {
    // The real error box, captioned with the program's title.
    form_->ReportError = nullptr;
    TForm1& f = *form_;
    f.ReportError = [&f](const QString& text) {
        QMessageBox::critical(&f, raumsonde::ProgramTitle(QCoreApplication::applicationFilePath()),
                              raumsonde::ErrorBoxText(text));
    };
    QString boxText, boxTitle;
    bool unchangedWhileShown = false;
    std::int32_t stepsBefore = 0, stepsAfterBox = 0;
    raumsonde::Extended timeBefore = 0, xBefore = 0;
    Script script;
    script.Begin([&] { return Samples(f) >= 1; }, [&] {
        stepsBefore = f.State.StepCount;
        timeBefore = f.State.Time;
        xBefore = f.State.ProbeX;
        f.Edit1->setText(QStringLiteral("16 260"));
        f.Button1->click();  // the box opens in here
    });
    script.Then([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        boxText = box->text();
        boxTitle = box->windowTitle();
        unchangedWhileShown = f.State.StepCount == stepsBefore && f.State.Time == timeBefore &&
                              f.State.ProbeX == xBefore && f.Button5->isHidden() && !f.Button4->isHidden();
        box->accept();
    });
    script.Then([&] { return !QApplication::activeModalWidget() && Samples(f) >= stepsBefore / raumsonde::SampleInterval + 2; },
                [&] {
                    stepsAfterBox = f.State.StepCount;
                    Stop(f);
                });
    script.Start();
    f.Button1->click();
    QVERIFY(script.Done());
    QCOMPARE(boxText, QStringLiteral("'16 260' ist kein gültiger Gleitkommawert."));
    QCOMPARE(boxTitle, raumsonde::ProgramTitle(QCoreApplication::applicationFilePath()));
    QVERIFY(unchangedWhileShown);
    // The run went on from where it was.
    QVERIFY(stepsAfterBox > stepsBefore);
}

void CommandsTest::hostileStartSpeedsLeaveTheRunUntouched() {
    const QString notANumber = QStringLiteral("'%1' ist kein gültiger Gleitkommawert");
    const QString longDigits(100000, QLatin1Char('1'));  // far beyond the extended range
    const QString withNul = QStringLiteral("16") + QChar(0) + QStringLiteral("260");
    struct Row {
        QString Text, Message;
    };
    const std::vector<Row> rows = {
        {QStringLiteral("1e4000"), QStringLiteral("Gleitkommaüberlauf")},
        {QStringLiteral("-1e4000"), QStringLiteral("Gleitkommaüberlauf")},
        {QStringLiteral("1e21"), QStringLiteral("Ungültige Gleitkommaoperation")},
        {QStringLiteral("nan"), notANumber.arg(QStringLiteral("nan"))},
        {QStringLiteral("inf"), notANumber.arg(QStringLiteral("inf"))},
        {QStringLiteral("0x10"), notANumber.arg(QStringLiteral("0x10"))},
        {QStringLiteral("１２３"), notANumber.arg(QStringLiteral("１２３"))},
        {QStringLiteral("16260\t"), notANumber.arg(QStringLiteral("16260\t"))},
        {QStringLiteral("-"), notANumber.arg(QStringLiteral("-"))},
        {QString(), notANumber.arg(QString())},
        {withNul, notANumber.arg(withNul)},
        {longDigits, notANumber.arg(longDigits)},
    };
    TForm1& f = *form_;
    std::vector<QString> failures;
    Script script;
    script.Then([&] { return Samples(f) >= 1; }, [&] {
        for (const Row& row : rows) {
            const raumsonde::SimState before = f.State;
            const raumsonde::Pixel pen = f.VelocityChartPicture().PenPosition();
            const int errorsBefore = errors_.size();
            f.Edit1->setText(row.Text);
            f.Button1->click();
            const bool untouched = f.State.StepCount == before.StepCount && f.State.Time == before.Time &&
                                   f.State.ProbeX == before.ProbeX && f.State.ProbeVY == before.ProbeVY &&
                                   f.State.StartSpeed == before.StartSpeed && f.State.Paused == before.Paused &&
                                   f.VelocityChartPicture().PenPosition() == pen && f.Button5->isHidden();
            if (f.Edit1->text() != row.Text) failures.push_back(QStringLiteral("text cut: ") + row.Text.left(20));
            if (errors_.size() != errorsBefore + 1 || errors_.back() != row.Message)
                failures.push_back(QStringLiteral("message for ") + row.Text.left(20));
            if (!untouched) failures.push_back(QStringLiteral("state changed by ") + row.Text.left(20));
        }
        Stop(f);
    });
    script.Start();
    f.Button1->click();
    QVERIFY(script.Done());
    QVERIFY2(failures.empty(), qPrintable(failures.empty() ? QString() : failures.front()));
    QCOMPARE(errors_.size(), static_cast<int>(rows.size()));
    // An absurd but valid launch: it starts, pauses by itself after its
    // first step (already beyond the auto-pause distance), and once continued
    // fails at its first sample, where the probe's pixel no longer fits 64
    // bits.
    errors_.clear();
    std::int32_t pausedAt = -1;
    f.OnPausedSeen = [&] {
        pausedAt = f.State.StepCount;
        f.Button5->click();
    };
    f.Edit1->setText(QStringLiteral("1e19"));
    f.Button1->click();
    QCOMPARE(pausedAt, 1);
    QCOMPARE(errors_, QStringList{QStringLiteral("Ungültige Gleitkommaoperation")});
    QCOMPARE(f.State.StepCount, 6000);
    QVERIFY(!f.RunInProgress());
}

void CommandsTest::closingTheWindowEndsTheRun() {
    bool closed = false;
    Script script;
    script.Then([&] { return Samples(*form_) >= 1; }, [&] {
        closed = true;
        form_->close();  // as by the title bar
    });
    script.Start();
    form_->Button1->click();
    QVERIFY(closed);
    QVERIFY(!form_->RunInProgress());
    QVERIFY(!form_->isVisible());
    QCOMPARE(form_->State.Time, raumsonde::StopMarkerTime);
}

void CommandsTest::focusOnHiddenControlIsSkipped() {
    // 1. The auto-pause's focus move after its event processing hid "Weiter"
    // (a "Weiter" click queued behind the automatic "Pause").
    QObject::connect(form_->Button4, &QPushButton::clicked, form_.get(), [&] {
        QMetaObject::invokeMethod(form_->Button5, "click", Qt::QueuedConnection);
    }, Qt::SingleShotConnection);
    form_->Edit1->setText(QStringLiteral("16260"));
    std::int32_t steps = 0;
    bool pausedLater = true;
    Script script;
    script.At([&] { return form_->State.StepCount > 9400388 + 60000; }, [&] {
        steps = form_->State.StepCount;
        pausedLater = form_->State.Paused;
        Stop(*form_);
    });
    script.Start();
    form_->Button1->click();
    QVERIFY(script.Done());
    QVERIFY(errors_.isEmpty());
    QVERIFY(steps > 9400388);  // the run went on past the auto-pause
    QVERIFY(!pausedLater);
    // 2. "Info" whose own event processing saw "Simulation" hide the page.
    QMetaObject::invokeMethod(form_->Button7, "click", Qt::QueuedConnection);
    form_->Button6->click();
    QVERIFY(form_->Panel5->isHidden());
    QVERIFY(errors_.isEmpty());
}

void CommandsTest::sampleWaitKeepsWindowAnswering() {
    // Slowest setting: 300 ms before each sample. The window answers during
    // that wait: the first event processing after step 6000 lies in it,
    // before anything of the sample is drawn. A "Pause" clicked there ends
    // the wait at once: the sample is drawn and the run pauses, with no
    // further event processing spent waiting.
    form_->ScrollBar1->setValue(0);
    const raumsonde::RgbImage before = form_->VelocityChartPicture().Picture();
    const auto drawn = [&] { return form_->VelocityChartPicture().Picture() != before; };
    bool inTheWait = false;
    int waitingAfterClick = 0;
    std::int32_t stepsWhenPaused = -1;
    form_->OnPausedSeen = [&] {
        if (stepsWhenPaused < 0) stepsWhenPaused = form_->State.StepCount;
    };
    Script script;
    script.At([&] { return Samples(*form_) >= 1; }, [&] {
        inTheWait = form_->State.StepCount == raumsonde::SampleInterval && !drawn();
        form_->Button4->click();
    });
    // Looks at every event processing until the run has seen its pause.
    script.At(
        [&] {
            if (!drawn() && stepsWhenPaused < 0) ++waitingAfterClick;
            return stepsWhenPaused >= 0;
        },
        [&] { Stop(*form_); });
    script.Start();
    form_->Button1->click();
    QVERIFY(script.Done());
    QVERIFY(inTheWait);
    QCOMPARE(stepsWhenPaused, raumsonde::SampleInterval);
    // At most the event processing of the click itself.
    QVERIFY2(waitingAfterClick <= 1, qPrintable(QString::number(waitingAfterClick)));
}

void CommandsTest::tenThousandStartsInARow() {
    // Each START begins a new run in place of the one in progress; however
    // many there are, they do not pile up on the call stack.
    int presses = 0;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, form_.get(), [&] {
        if (presses == 10000) {
            presser.stop();
            Stop(*form_);
            return;
        }
        ++presses;
        form_->Button1->click();
    });
    std::int32_t stepsAfterLast = 0;
    presser.start();
    form_->Button1->click();
    stepsAfterLast = form_->State.StepCount;
    QCOMPARE(presses, 10000);
    QVERIFY(!form_->RunInProgress());
    QVERIFY(errors_.isEmpty());
    // The last run started from the launch again.
    QVERIFY(stepsAfterLast < 20000000);
}

void CommandsTest::pauseWhileIdleThenStart() {
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QVERIFY(form_->State.Paused);
    QVERIFY(!form_->Button5->isHidden());
    // The focus the click gave "Pause" went on to "Weiter" in its place.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Button5));
    std::int32_t steps = 0;
    Script script;
    script.Then([&] { return Samples(*form_) >= 1; }, [&] {
        steps = form_->State.StepCount;
        Stop(*form_);
    });
    script.Start();
    form_->Button1->click();
    QVERIFY(steps > 0);  // START cleared the flag and ran
    QVERIFY(!form_->State.Paused);
    QVERIFY(form_->Button5->isHidden());
}

void CommandsTest::startUpAndActivationOnce() {
    TForm1 f;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The launch date, empty readouts, the info page, focus on "Simulation".
    QCOMPARE((QStringList{f.Edit4->text(), f.Edit7->text(), f.Edit8->text()}),
             (QStringList{QStringLiteral("19"), QStringLiteral("1"), QStringLiteral("2006")}));
    QVERIFY(f.Edit2->text().isEmpty() && f.Edit3->text().isEmpty() && f.Edit5->text().isEmpty());
    QVERIFY(!f.Panel5->isHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Button7));
    QVERIFY(f.OrbitChartPicture().Picture() == LabelledOrbitBackground());
    // A later activation (back from another program, an error box closed)
    // runs nothing again.
    f.Edit4->setText(QStringLiteral("7"));
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &deactivate);
    QApplication::sendEvent(&f, &activate);
    QCOMPARE(f.Edit4->text(), QStringLiteral("7"));
    // Enter on "Simulation" leaves the info page and puts the focus on START.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(f.Panel5->isHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Button1));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    raumsonde::ApplyLook(app);
    CommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "commands_test.moc"
