// The charts' pixels in Qt's terms: as a QImage for painting and saving, and
// the planet markers painted onto a widget.
#pragma once

#include <QImage>

#include "pixel_mapping.h"
#include "rgb_image.h"

class QPainter;

namespace raumsonde {

// ChartImageView — the picture's pixels as a QImage without a copy, for
// painting: valid while `picture` lives and is not drawn on.
QImage ChartImageView(const RgbImage& picture);
// ChartImage — a copy of the pixels, 24-bit RGB (QImage::Format_RGB888); a
// null image for a null picture.
QImage ChartImage(const RgbImage& picture);

// PaintOrbitMarkers — Earth's disc, then Jupiter's (ClippedMarkerSpans),
// pixel by pixel without smoothing. The painter's coordinates are chart
// pixels.
void PaintOrbitMarkers(QPainter& painter, Pixel earth, Pixel jupiter);

}  // namespace raumsonde
