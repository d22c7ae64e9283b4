#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include <vector>

namespace raumsonde::generator {

// The pixels a text covers when drawn without smoothing, cut to their
// bounding box. Chart labels are placed by this box, not by font metrics, so
// that a label's pixels land exactly in the rows and columns it is meant for.
struct Ink {
    QSize size;                 // width and height of the bounding box
    std::vector<QPoint> pixels; // relative to the box's top left
};

// RenderInk — text in font, unsmoothed; an empty Ink for blank text.
Ink RenderInk(const QString& text, QFont font);

// StampInk — sets the ink's pixels with the box's top left at topLeft.
void StampInk(QImage& picture, const Ink& ink, QPoint topLeft, QRgb colour);

}  // namespace raumsonde::generator
