#include "program_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace raumsonde::generator {

namespace {

constexpr int IconSize = 48;        // px, square
constexpr int IconMargin = 2;       // px of black kept free on every side
constexpr int LargestTextPixels = 24, SmallestTextPixels = 8;

}  // namespace

QImage DrawProgramIcon(const PictureFonts& fonts) {
    const QString lines[2] = {QStringLiteral("Raum"), QStringLiteral("sonde")};
    const qreal room = IconSize - 2 * IconMargin;

    // The largest bold size at which both words fit across and, with a gap
    // of a quarter of their height, one above the other.
    QFont font;
    QRectF ink[2];
    qreal gap = 0;
    for (int pixels = LargestTextPixels; pixels >= SmallestTextPixels; --pixels) {
        font = PixelFont(fonts.sans, pixels, true);
        const QFontMetricsF metrics(font);
        for (int i = 0; i < 2; ++i) ink[i] = metrics.tightBoundingRect(lines[i]);
        gap = std::round(0.25 * ink[0].height());
        const qreal width = std::max(ink[0].width(), ink[1].width());
        if (width <= room && ink[0].height() + gap + ink[1].height() <= room) break;
    }

    QImage icon(IconSize, IconSize, QImage::Format_Grayscale8);
    icon.fill(Qt::black);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const qreal blockHeight = ink[0].height() + gap + ink[1].height();
        qreal top = std::round((IconSize - blockHeight) / 2);
        for (int i = 0; i < 2; ++i) {
            // Whole-pixel baselines keep the stems crisp at this size.
            const qreal left = std::round((IconSize - ink[i].width()) / 2 - ink[i].left());
            const qreal baseline = std::round(top - ink[i].top());
            painter.drawText(QPointF(left, baseline), lines[i]);
            top += ink[i].height() + gap;
        }
    }
    return icon.convertToFormat(QImage::Format_Indexed8);
}

}  // namespace raumsonde::generator
