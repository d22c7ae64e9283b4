// The window under a zoom (QT_SCALE_FACTOR, as the program sets it for
// --zoom): the designed layout in logical pixels, every device pixel of a
// chart a copy of one picture pixel, and a focus ring that grows along.
#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "chart_image.h"
#include "chart_pictures.h"
#include "controls.h"
#include "form1.h"
#include "look.h"
#include "pictures.h"

using raumsonde::TForm1;

class ZoomTest : public QObject {
    Q_OBJECT

private slots:
    void layoutKeepsItsDesignedPixels();
    void chartPixelsAreCopiedNotBlended();
    void focusRingGrowsWithTheZoom();

private:
    static double Zoom() { return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); }
};

void ZoomTest::layoutKeepsItsDesignedPixels() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(Zoom() > 1);
    QCOMPARE(form.devicePixelRatio(), Zoom());
    QCOMPARE(form.Panel1->geometry(), QRect(10, 512, 505, 169));
    QCOMPARE(form.Button1->geometry(), QRect(240, 78, 97, 35));
    QCOMPARE(form.Image1->geometry(), QRect(8, 8, 1000, 500));
}

// The device pixels a picture control shows against its picture: each
// device pixel shows the picture pixel its centre falls in (at a centre
// exactly on a border between two, either of them), so that no colour
// appears that the picture does not have at that place, as smoothing would
// give at every edge of the black lines. At a whole factor z the choice is
// never open: every picture pixel becomes the same z × z square, so one-pixel
// lines and letters come out even.
QString PixelFault(const QImage& shown, const QImage& picture, double z) {
    if (shown.size() != QSize(qRound(picture.width() * z), qRound(picture.height() * z)))
        return QStringLiteral("shown at %1×%2").arg(shown.width()).arg(shown.height());
    const int whole = z == std::floor(z) ? static_cast<int>(z) : 0;
    const auto source = [z](int device, double nudge, int size) {
        return std::clamp(static_cast<int>((device + 0.5) / z + nudge), 0, size - 1);
    };
    int wrong = 0;
    QPoint firstWrong;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            bool found = false;
            if (whole) {
                found = shown.pixel(x, y) == picture.pixel(x / whole, y / whole);
            } else {
                for (double dx : {-1e-3, 1e-3})
                    for (double dy : {-1e-3, 1e-3})
                        found = found || shown.pixel(x, y) == picture.pixel(source(x, dx, picture.width()),
                                                                             source(y, dy, picture.height()));
            }
            if (!found && wrong++ == 0) firstWrong = QPoint(x, y);
        }
    if (wrong == 0) return {};
    return QStringLiteral("%1 device pixels differ, the first at %2,%3").arg(wrong).arg(firstWrong.x()).arg(firstWrong.y());
}

void ZoomTest::chartPixelsAreCopiedNotBlended() {
    TForm1 form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The info page first, then the orbit chart with its orbit names.
    const QImage info = raumsonde::InfoPage().convertToFormat(QImage::Format_RGB32);
    QCoreApplication::processEvents();
    const QString infoFault = PixelFault(form.Image3->grab().toImage().convertToFormat(QImage::Format_RGB32), info, Zoom());
    QVERIFY2(infoFault.isEmpty(), qPrintable(QStringLiteral("info page: ") + infoFault));
    form.Button7->click();
    QCoreApplication::processEvents();
    const QImage picture = raumsonde::ChartImage(form.OrbitChartPicture().Picture()).convertToFormat(QImage::Format_RGB32);
    const QString orbitFault =
        PixelFault(form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32), picture, Zoom());
    QVERIFY2(orbitFault.isEmpty(), qPrintable(QStringLiteral("orbit chart: ") + orbitFault));
}

void ZoomTest::focusRingGrowsWithTheZoom() {
    TForm1 form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Button7->click();  // focus on START
    QCoreApplication::processEvents();
    const QImage shot = form.Button1->grab().toImage();
    const int thick = static_cast<int>(std::floor(raumsonde::FocusRing::kWidth * Zoom()));
    for (int y = 0; y < thick; ++y)
        QVERIFY2(shot.pixelColor(shot.width() / 2, y) == raumsonde::FocusRing::kColour, qPrintable(QString::number(y)));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    raumsonde::ApplyLook(app);
    ZoomTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "zoom_test.moc"
