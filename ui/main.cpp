// The window program.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "command_line.h"
#include "error_box.h"
#include "form1.h"
#include "look.h"
#include "qt_german.h"
#include "version.h"

namespace {

constexpr int kExitBadInput = 2;

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void Note(const QString& text) {
    if (!text.isEmpty()) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QSizeF AvailableScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->availableGeometry().size()) : QSizeF();
}

// The window does not scroll: a zoom at which START lies below the screen's
// edge would leave the user a picture of the chart's upper left corner (as
// "200 %" on a 1920 × 1080 projector). The screen's size is known only to
// an application object, so a first one looks before the real one starts
// with the zoom in place.
double ZoomForScreen(double requested) {
    QSizeF available;
    {
        qunsetenv("QT_SCALE_FACTOR");  // the screen as it is; ours comes after
        int probeArgc = 1;
        char* probeArgv[] = {nullptr, nullptr};
        QByteArray name = QByteArrayLiteral("raumsonde");
        probeArgv[0] = name.data();
        QGuiApplication probe(probeArgc, probeArgv);
        available = AvailableScreen();
    }
    // No screen to measure: the factor asked for, whole.
    if (available.isEmpty()) return std::floor(requested);
    const raumsonde::ZoomChoice choice = raumsonde::ChooseZoom(requested, available);
    Note(choice.Note);
    return choice.Zoom;
}

}  // namespace

int main(int argc, char* argv[]) {
    using raumsonde::WindowCommandLine;
    const QString zoomEnvironment = qEnvironmentVariable("RAUMSONDE_ZOOM");
    // Read before the application exists: the zoom has to be in place when
    // it connects to the screen, and help or a bad value must not need a
    // display, nor open anything.
    WindowCommandLine line = raumsonde::ParseWindowCommandLine(Arguments(argc, argv), zoomEnvironment);
    if (line.What != WindowCommandLine::Action::Run) {
        // Qt's words in the help and its messages come in German only through
        // an application object; a core one needs no display.
        QCoreApplication core(argc, argv);
        raumsonde::LoadGermanQtTexts(core);
        line = raumsonde::ParseWindowCommandLine(QCoreApplication::arguments(), zoomEnvironment);
        switch (line.What) {
        case WindowCommandLine::Action::Help:
            std::fputs(line.Text.toLocal8Bit().constData(), stdout);
            return 0;
        case WindowCommandLine::Action::Version:
            std::printf("raumsonde %s\n", RAUMSONDE_VERSION);
            return 0;
        case WindowCommandLine::Action::Fail:
            std::fprintf(stderr, "%s\n", line.Text.toLocal8Bit().constData());
            return kExitBadInput;
        case WindowCommandLine::Action::Run:
            break;
        }
    }
    // The pictures are drawn without smoothing, so that a chart pixel
    // becomes a sharp square; at a factor that is not whole, neighbouring
    // squares would differ by a screen pixel and one-pixel lines and letters
    // would look uneven. So the desktop's own scaling is taken whole too
    // (down, so that the window keeps fitting), and the zoom is.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    Note(line.Note);
    const bool zoomed = line.Zoom && *line.Zoom > raumsonde::kMinZoom;
    const double zoom = zoomed ? ZoomForScreen(*line.Zoom) : raumsonde::kMinZoom;
    // Qt scales the whole window by this factor: positions and sizes stay in
    // the designed pixels, fonts and pictures grow with them.
    if (line.Zoom) qputenv("QT_SCALE_FACTOR", QByteArray::number(zoom, 'g', 17));

    QApplication app(argc, argv);
    raumsonde::LoadGermanQtTexts(app);
    raumsonde::ApplyLook(app);
    // Unzoomed, the screen may still be too small for the whole window.
    if (const QSizeF available = AvailableScreen(); !zoomed && !available.isEmpty())
        Note(raumsonde::ChooseZoom(raumsonde::kMinZoom, available).Note);
    raumsonde::TForm1 Form1;
    Form1.showMaximized();
    // A setting left aside is told where the user looks: a start from the
    // desktop's menu has no terminal.
    if (!line.Note.isEmpty())
        QTimer::singleShot(0, &Form1, [&Form1, &line] {
            raumsonde::ShowMessageBox(&Form1, raumsonde::MessageKind::Warning,
                                      raumsonde::ProgramTitle(QCoreApplication::applicationFilePath()), line.Note);
        });
    return app.exec();
}
