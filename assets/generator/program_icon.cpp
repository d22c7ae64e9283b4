#include "program_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace raumsonde::generator {

namespace {

// Proportions taken from the 48-px icon, which had a margin of 2 px and
// text between 8 and 24 px.
int MarginFor(int size) { return std::max(1, static_cast<int>(std::lround(size / 24.0))); }
int LargestTextPixels(int size) { return size / 2; }
int SmallestTextPixels(int size) { return std::max(6, size / 6); }

}  // namespace

QImage DrawProgramIcon(const PictureFonts& fonts, int size) {
    const QStringList lines = size >= LegibleWordsSize ? QStringList{QStringLiteral("Raum"), QStringLiteral("sonde")}
                                                       : QStringList{QStringLiteral("R")};
    const qsizetype count = lines.size();
    const qreal room = size - 2 * MarginFor(size);

    // The largest bold size at which every word fits across and, with a gap
    // of a quarter of the first one's height, one above the other. The
    // single letter of the small icons may fill the whole height.
    const int largest = count == 1 ? size : LargestTextPixels(size);
    QFont font;
    QRectF ink[2];
    qreal gap = 0;
    for (int pixels = largest; pixels >= SmallestTextPixels(size); --pixels) {
        font = PixelFont(fonts.sans, pixels, true);
        const QFontMetricsF metrics(font);
        qreal width = 0, height = 0;
        for (qsizetype i = 0; i < count; ++i) {
            ink[i] = metrics.tightBoundingRect(lines[i]);
            width = std::max(width, ink[i].width());
            height += ink[i].height();
        }
        gap = count > 1 ? std::round(0.25 * ink[0].height()) : 0;
        if (width <= room && height + gap <= room) break;
    }

    QImage icon(size, size, QImage::Format_Grayscale8);
    icon.fill(Qt::black);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        qreal blockHeight = gap;
        for (qsizetype i = 0; i < count; ++i) blockHeight += ink[i].height();
        qreal top = std::round((size - blockHeight) / 2);
        for (qsizetype i = 0; i < count; ++i) {
            // Whole-pixel baselines keep the stems crisp.
            const qreal left = std::round((size - ink[i].width()) / 2 - ink[i].left());
            const qreal baseline = std::round(top - ink[i].top());
            painter.drawText(QPointF(left, baseline), lines[i]);
            top += ink[i].height() + gap;
        }
    }
    return icon.convertToFormat(QImage::Format_Indexed8);
}

}  // namespace raumsonde::generator
