/*
 * Shows RgbImage pixels to Qt, either borrowed or copied, and paints the two planet markers from
 * spans that ClippedMarkerSpans has already clipped.
 */
#include "chart_image.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include "orbit_chart.h"

namespace raumsonde {

QImage ChartImageView(const RgbImage& picture) {
    if (picture.IsNull()) return {};
    // The const-buffer constructor borrows the bytes rather than owning them, and BytesPerRow
    // tells Qt the real length of each row, padding included.
    return QImage(picture.Bytes(), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.BytesPerRow()),
                  QImage::Format_RGB888);
}

QImage ChartImage(const RgbImage& picture) { return ChartImageView(picture).copy(); }

void PaintOrbitMarkers(QPainter& painter, Pixel earth, Pixel jupiter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const MarkerSpan& span : ClippedMarkerSpans(earth, jupiter)) {
        // Each span is one row high and its width counts both end columns: Left 5 to Right 8 fills
        // 4 pixels.
        painter.fillRect(QRect(static_cast<int>(span.Left), static_cast<int>(span.Row),
                               static_cast<int>(span.Right - span.Left + 1), 1),
                         QColor(span.Colour.R, span.Colour.G, span.Colour.B));
    }
    painter.restore();
}

}  // namespace raumsonde
