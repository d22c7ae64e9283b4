// The window program.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>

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
