/*
 * Turns a string into a list of pixels: RenderInk draws the text without smoothing in black on a
 * white canvas, collects every non-white pixel and shifts them so that their bounding box starts
 * at (0, 0). StampInk writes those pixels back through SetPixel, so any that fall outside the
 * picture are dropped.
 */
#include "ink.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "raster.h"

namespace raumsonde::generator {

Ink RenderInk(const QString& text, QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    // A margin of one line height on every side, with the baseline two margins down, keeps
    // overhanging glyph parts inside the canvas.
    const int margin = metrics.height();
    QImage canvas(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(margin, 2 * margin, text);
    }

    Ink ink;
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Smoothing is off, so any pixel that is not pure white is ink.
            if (canvas.pixel(x, y) != qRgb(255, 255, 255)) {
                ink.pixels.emplace_back(x, y);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Blank text leaves size at its default and pixels empty.
    if (ink.pixels.empty()) return ink;
    // The shift is done only after the scan, once the box's top left is known.
    for (QPoint& p : ink.pixels) p -= QPoint(left, top);
    ink.size = QSize(right - left + 1, bottom - top + 1);
    return ink;
}

void StampInk(QImage& picture, const Ink& ink, QPoint topLeft, QRgb colour) {
    for (const QPoint& p : ink.pixels) SetPixel(picture, topLeft.x() + p.x(), topLeft.y() + p.y(), colour);
}

}  // namespace raumsonde::generator
