// The window program.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#include "command_line.h"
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

// The window does not scroll: a zoom at which START lies below the screen's
// edge would leave the user a picture of the chart's upper left corner (as
// "200 %" on a 1920 × 1080 projector). The screen's size is known only to
// an application object, so a first one looks before the real one starts
// with the zoom in place.
void FitZoomToScreen(double& zoom) {
    QSizeF available;
    {
        qunsetenv("QT_SCALE_FACTOR");  // the screen as it is; ours comes after
        int probeArgc = 1;
        char* probeArgv[] = {nullptr, nullptr};
        QByteArray name = QByteArrayLiteral("raumsonde");
        probeArgv[0] = name.data();
        QGuiApplication probe(probeArgc, probeArgv);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) available = screen->availableGeometry().size();
    }
    if (available.isEmpty()) return;
    const double fitting = raumsonde::FittingZoom(zoom, available);
    if (fitting >= zoom) return;
    const auto german = [](double v) { return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')); };
    const QString note = QStringLiteral("Hinweis: Zoom %1 ist zu groß für diesen Bildschirm (%2 × %3); das Fenster "
                                        "öffnet mit Zoom %4.")
                             .arg(german(zoom))
                             .arg(available.width())
                             .arg(available.height())
                             .arg(german(fitting));
    std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
    zoom = fitting;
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
    if (line.Zoom && *line.Zoom > raumsonde::kMinZoom) FitZoomToScreen(*line.Zoom);
    // Qt scales the whole window by this factor: positions and sizes stay in
    // the designed pixels, fonts and pictures grow with them. Pictures are
    // drawn without smoothing, so at whole factors each chart pixel becomes a
    // sharp square.
    if (line.Zoom) qputenv("QT_SCALE_FACTOR", QByteArray::number(*line.Zoom, 'g', 17));

    QApplication app(argc, argv);
    raumsonde::LoadGermanQtTexts(app);
    raumsonde::ApplyLook(app);
    raumsonde::TForm1 Form1;
    Form1.showMaximized();
    return app.exec();
}
