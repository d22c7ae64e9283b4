#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <vector>

namespace raumsonde::generator {

// Pixel-exact drawing on a 24-bit picture. Nothing here smooths or blends:
// every call sets whole pixels to one colour, so the charts hold exactly the
// pixels the plotting code expects. Pixels outside the picture are dropped.

void SetPixel(QImage& picture, int x, int y, QRgb colour);
void HorizontalLine(QImage& picture, int x0, int x1, int y, QRgb colour);
void VerticalLine(QImage& picture, int x, int y0, int y1, QRgb colour);

// CirclePixels — the 1-pixel, 8-connected outline of a circle.
//
// Given: the centre and the radius in half pixels (twice the pixel value), all
// three odd: the centre lies on a pixel corner, and the outline's extreme
// pixels lie radius pixels from it (radius 25.5 about 948.5 reaches column 923).
// Returns: the outline pixels, each once, in no particular order.
// Notes: midpoint rule in doubled coordinates, so the choice between two
// candidate pixels is integer-exact: the pixel whose centre is nearest the
// circle along the octant's fast axis. The result is symmetric under all
// eight reflections about the centre.
std::vector<QPoint> CirclePixels(int centreX2, int centreY2, int radius2);

// FilledCircle — a disc with a 1-pixel outline in its own colour.
void FilledCircle(QImage& picture, int centreX2, int centreY2, int radius2, QRgb outline,
                  QRgb fill);

}  // namespace raumsonde::generator
