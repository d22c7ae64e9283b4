#include "pictures.h"

#include <QString>

#include <mutex>

// Q_INIT_RESOURCE has to be used outside any namespace. In a static library
// nothing else would pull the resource's registration into the program, so
// every accessor makes sure it has run.
static void RegisterPictureResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(raumsonde_pictures); });
}

namespace raumsonde {

namespace {

QImage LoadPicture(const char* name, QSize size) {
    RegisterPictureResources();
    QImage picture(QStringLiteral(":/raumsonde/") + QString::fromLatin1(name));
    // A missing or mis-sized picture is a broken build, not a run-time case.
    Q_ASSERT(picture.size() == size);
    return picture.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

QImage OrbitChartBackground() { return LoadPicture("orbit_chart.png", ChartPictureSize); }

QImage VelocityChartBackground() { return LoadPicture("velocity_chart.png", ChartPictureSize); }

QImage InfoPage() { return LoadPicture("info_page.png", InfoPageSize); }

QIcon ProgramIcon() {
    RegisterPictureResources();
    return QIcon(QStringLiteral(":/raumsonde/raumsonde.png"));
}

}  // namespace raumsonde
