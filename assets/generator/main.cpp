// Draws the program's built-in pictures into PNG files, which the build then
// compiles into the program; the two charts and the orbit names once more as
// data the charts draw from without Qt (chart_pictures_data.inc); and the
// menu icons the package installs into the hicolor theme
// (OUTPUT_DIRECTORY/hicolor/NxN/apps/raumsonde.png), and the browser
// edition's (OUTPUT_DIRECTORY/web/raumsonde-N.png). Run as part of the build:
//
//   raumsonde_picture_generator FONT_DIRECTORY OUTPUT_DIRECTORY
//
// FONT_DIRECTORY holds the DejaVu files of the Debian package
// fonts-dejavu-core (/usr/share/fonts/truetype/dejavu). Needs no display:
// unless told otherwise it runs on Qt's offscreen platform.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "charts.h"
#include "fonts.h"
#include "info_page.h"
#include "program_icon.h"

namespace {

void Save(const QImage& picture, const QDir& directory, const char* name) {
    const QString path = directory.filePath(QString::fromLatin1(name));
    if (!picture.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace raumsonde::generator;
    try {
        HideSystemFonts();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        const QStringList arguments = QGuiApplication::arguments();
        if (arguments.size() != 3) {
            std::fprintf(stderr, "usage: %s FONT_DIRECTORY OUTPUT_DIRECTORY\n", argv[0]);
            return 2;
        }
        const PictureFonts fonts = LoadPictureFonts(arguments.at(1));
        const QDir output(arguments.at(2));
        if (!output.exists() && !QDir().mkpath(output.path()))
            throw std::runtime_error("cannot create " + output.path().toStdString());

        const QImage orbit = DrawOrbitChart();
        const QImage velocity = DrawVelocityChart(fonts);
        Save(orbit, output, "orbit_chart.png");
        Save(velocity, output, "velocity_chart.png");
        WriteChartPictureData(output.filePath(QStringLiteral("chart_pictures_data.inc")), orbit, velocity,
                              DrawOrbitLabels(fonts));
        Save(DrawInfoPage(fonts), output, "info_page.png");
        Save(DrawProgramIcon(fonts, CompiledProgramIconSize), output, "raumsonde.png");
        if (!output.mkpath(QStringLiteral("web"))) throw std::runtime_error("cannot create web");
        for (const int size : WebIconSizes)
            Save(DrawProgramIcon(fonts, size), QDir(output.filePath(QStringLiteral("web"))),
                 QStringLiteral("raumsonde-%1.png").arg(size).toLatin1().constData());
        for (const int size : ProgramIconSizes) {
            const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
            if (!output.mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
            Save(DrawProgramIcon(fonts, size), QDir(output.filePath(folder)), "raumsonde.png");
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "raumsonde_picture_generator: %s\n", error.what());
        return 1;
    }
}
