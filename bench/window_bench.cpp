// The window under load, measured: a full run at the fastest setting beside
// the headless run of the same preset, the delay of a "Pause" click, and the
// processor time a paused run uses.
//
//   window_bench full        full run of the first preset in the window
//   window_bench headless    the same run without a window
//   window_bench latency     "Pause" clicks at the fastest and slowest setting
//   window_bench paused-cpu  processor time over 10 s of pause
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "constants.h"
#include "form1.h"
#include "recorded_run.h"
#include "look.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A real click as the window system delivers it: posted, not called.
void PostClick(QWidget* button) {
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

struct Window {
    raumsonde::TForm1 form;
    Window() {
        form.ReportError = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
        form.show();
        form.Button7->click();
    }
};

int FullRun() {
    Window w;
    // The auto-pause is answered at once, as the headless runner does.
    w.form.OnPausedSeen = [&] { w.form.Button5->click(); };
    QElapsedTimer clock;
    clock.start();
    w.form.Button1->click();
    std::printf("window full run: %.3f s, %d steps, readouts %s %s %s\n", clock.elapsed() / 1000.0,
                w.form.State.StepCount, qPrintable(w.form.Edit2->text()), qPrintable(w.form.Edit5->text()),
                qPrintable(w.form.Edit3->text()));
    return 0;
}

int HeadlessRun() {
    QElapsedTimer clock;
    clock.start();
    std::size_t samples = 0;
    raumsonde::RecordRun({}, [&](const std::string&) { ++samples; });
    std::printf("headless full run: %.3f s, %zu samples\n", clock.elapsed() / 1000.0, samples);
    return 0;
}

int Latency() {
    for (int position : {300, 0}) {
        std::vector<double> delays;
        for (int trial = 0; trial < 7; ++trial) {
            Window w;
            w.form.ScrollBar1->setValue(position);
            QElapsedTimer sincePost;
            w.form.OnPausedSeen = [&] {
                if (sincePost.isValid()) {
                    delays.push_back(sincePost.nsecsElapsed() / 1e6);
                    sincePost.invalidate();
                }
                w.form.State.Time = raumsonde::StopMarkerTime;
            };
            // Somewhere inside the run, at a different moment each trial.
            QTimer::singleShot(150 + 37 * trial, &w.form, [&] {
                PostClick(w.form.Button4);
                sincePost.start();
            });
            w.form.Button1->click();
        }
        std::sort(delays.begin(), delays.end());
        std::printf("pause latency at position %d: median %.3f ms, max %.3f ms (%zu clicks)\n", position,
                    delays[delays.size() / 2], delays.back(), delays.size());
    }
    return 0;
}

int PausedCpu() {
    Window w;
    double cpuAtPause = -1, cpuAfter = -1;
    w.form.OnPausedSeen = [&] {
        if (cpuAtPause >= 0) return;
        cpuAtPause = ProcessCpuSeconds();
        QTimer::singleShot(10000, &w.form, [&] {
            cpuAfter = ProcessCpuSeconds();
            w.form.State.Time = raumsonde::StopMarkerTime;
        });
    };
    QTimer::singleShot(200, &w.form, [&] { PostClick(w.form.Button4); });
    w.form.Button1->click();
    std::printf("processor time during 10 s of pause: %.4f s\n", cpuAfter - cpuAtPause);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    raumsonde::ApplyLook(app);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "full") == 0) return FullRun();
    if (std::strcmp(mode, "headless") == 0) return HeadlessRun();
    if (std::strcmp(mode, "latency") == 0) return Latency();
    if (std::strcmp(mode, "paused-cpu") == 0) return PausedCpu();
    std::fprintf(stderr, "usage: window_bench full|headless|latency|paused-cpu\n");
    return 2;
}
