#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <stdexcept>

#include "charts.h"
#include "constants.h"

namespace raumsonde::generator {

namespace {

struct OrbitLabel {
    int X, Y;  // top left corner of the text cell
    const char* Text;
};
// Each name sits just below its orbit's lowest row, Pluto's left of its arc.
constexpr OrbitLabel kOrbitLabels[] = {
    {930, 280, "Erdbahn"},
    {910, 392, "Jupiterbahn"},
    {65, 460, "Plutobahn"},
};
constexpr int kLabelPixelSize = 13;  // 10 pt at 96 dpi

QFont LabelFont(const PictureFonts& fonts) {
    QFont font(fonts.sans);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kLabelPixelSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Slight hinting, as Debian's fontconfig sets it: said here, since the
    // generator sees no system configuration, so that the names keep the
    // glyph shapes they have always had on the chart.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    // Whole pixels only: a chart pixel is either ink or background, and
    // writing a label twice cannot darken its edges.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage LabelledOn(QRgb background, const PictureFonts& fonts) {
    QImage picture(ChartWidth, ChartHeight, QImage::Format_RGB888);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setFont(LabelFont(fonts));
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const OrbitLabel& label : kOrbitLabels) {
        const QString text = QString::fromUtf8(label.Text);
        painter.fillRect(QRect(label.X, label.Y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
        painter.drawText(label.X, label.Y + metrics.ascent(), text);
    }
    return picture;
}

}  // namespace

PictureLayer DrawOrbitLabels(const PictureFonts& fonts) {
    // Written on two backgrounds, a pixel the labels set shows the same
    // colour on both; one they leave shows each background's own.
    constexpr QRgb first = qRgb(1, 2, 3), second = qRgb(254, 253, 252);
    const QImage a = LabelledOn(first, fonts);
    const QImage b = LabelledOn(second, fonts);
    return PictureLayer::Encode(ChartWidth, ChartHeight, [&](int x, int y) -> std::optional<Rgb> {
        const QRgb p = a.pixel(x, y);
        if (p != b.pixel(x, y)) return std::nullopt;
        if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255))
            throw std::runtime_error("an orbit name came out smoothed: its pixels must be black or white");
        return Rgb{static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                   static_cast<std::uint8_t>(qBlue(p))};
    });
}

}  // namespace raumsonde::generator
