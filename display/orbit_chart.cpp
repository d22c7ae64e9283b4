/*
 * Keeps the orbit chart's picture beside its clean background, plots the probe's trail one pixel
 * per sample, writes the orbit names and rasterises the planet discs that the markers are painted
 * from. The constructor converts the background once, and RestoreOrbitChart copies it back, with
 * Qt sharing the pixels until the next write. Once ReleaseBackground has run, every later restore
 * is white. A restore also drops the labels that DrawOrbitLabels wrote, so they must be drawn
 * again. The markers never enter the picture: MarkerDisc yields spans, and PaintOrbitMarkers clips
 * them and paints them with the caller's painter.
 */
#include "orbit_chart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <utility>

#include "chart_font.h"

namespace raumsonde {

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

QFont LabelFont() {
    QFont font(ChartFontFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kLabelPixelSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Whole pixels only: a chart pixel is either ink or background, and
    // writing a label twice cannot darken its edges.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

OrbitChart::OrbitChart(const QImage& background)
    : background_(background.convertToFormat(QImage::Format_RGB888)), picture_(ChartPictureFrom(background_)) {}

OrbitChart::SamplePixels OrbitChart::PlotOrbitSample(const SimState& s) {
    const SamplePixels pixels{OrbitPixel(s.ProbeX, s.ProbeY), OrbitPixel(s.EarthX, s.EarthY),
                              OrbitPixel(s.JupiterX, s.JupiterY)};
    // Only the probe's pixel is written. All three positions are mapped first, so a throw from the
    // mapping leaves the picture unchanged.
    if (picture_.valid(pixels.Probe.x, pixels.Probe.y)) picture_.setPixel(pixels.Probe.x, pixels.Probe.y, qRgb(0, 0, 0));
    return pixels;
}

void OrbitChart::DrawOrbitLabels() {
    QPainter painter(&picture_);
    painter.setFont(LabelFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const OrbitLabel& label : kOrbitLabels) {
        const QString text = QString::fromUtf8(label.Text);
        // The white cell covers any trail pixels under the name, and drawing the labels again
        // gives the same pixels.
        painter.fillRect(QRect(label.X, label.Y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
        // drawText takes the baseline, so the ascent is added to put the cell's top at label.Y.
        painter.drawText(label.X, label.Y + metrics.ascent(), text);
    }
}

// Assigning shares background_'s pixels until the picture is drawn on.
void OrbitChart::RestoreOrbitChart() { picture_ = ChartPictureFrom(background_); }

void OrbitChart::ReleaseBackground() { background_ = QImage(); }

std::vector<MarkerSpan> MarkerDisc(Pixel centre, int half) {
    // In half-pixel units relative to the box's centre a pixel centre lies at
    // an odd offset 2i + 1 − 2·half; comparing squares keeps it exact.
    const auto inside = [half](int i, int j) {
        // Indices outside the 2·half box count as outside, so a disc pixel on the box's edge is
        // always outline.
        if (i < 0 || j < 0 || i >= 2 * half || j >= 2 * half) return false;
        // With half 3, i = 0..5 gives u = −5, −3, −1, 1, 3, 5, and the test is u² + v² ≤ 36. In
        // row 0 (v = −5) only u = ±1, ±3 pass, so that row has the 4 pixels i = 1..4.
        const int u = 2 * i + 1 - 2 * half;
        const int v = 2 * j + 1 - 2 * half;
        return u * u + v * v <= 4 * half * half;
    };
    std::vector<MarkerSpan> spans;
    // The 64-bit sum keeps centre.x − half from overflowing for pixels near the int limits.
    const std::int64_t left = std::int64_t{centre.x} - half;
    const std::int64_t top = std::int64_t{centre.y} - half;
    for (int j = 0; j < 2 * half; ++j) {
        for (int i = 0; i < 2 * half; ++i) {
            if (!inside(i, j)) continue;
            // A pixel is outline as soon as one of its four neighbours is outside the disc.
            const bool outline = !inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1);
            const QRgb colour = outline ? MarkerOutline : MarkerFill;
            const std::int64_t x = left + i;
            // A run grows only in the same row, in the next column and with the same colour. Row 2
            // of half 3 therefore splits into outline [0], fill [1..4] and outline [5], which
            // makes three spans.
            if (!spans.empty() && spans.back().Row == top + j && spans.back().Right == x - 1 &&
                spans.back().Colour == colour) {
                spans.back().Right = x;
            } else {
                spans.push_back({top + j, x, x, colour});
            }
        }
    }
    return spans;
}

void PaintOrbitMarkers(QPainter& painter, Pixel earth, Pixel jupiter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Earth's disc is painted first, so Jupiter's covers it where the two overlap.
    for (const auto& [centre, half] : {std::pair{earth, EarthMarkerHalfSize}, std::pair{jupiter, JupiterMarkerHalfSize}}) {
        for (const MarkerSpan& span : MarkerDisc(centre, half)) {
            // Rows off the chart are dropped. Columns are clamped to 0 … ChartWidth − 1, and a
            // span lying wholly beside the chart ends up with left > right and is skipped, so
            // every value cast to int afterwards lies on the chart.
            if (span.Row < 0 || span.Row >= ChartHeight) continue;
            const std::int64_t left = std::max<std::int64_t>(span.Left, 0);
            const std::int64_t right = std::min<std::int64_t>(span.Right, ChartWidth - 1);
            if (left > right) continue;
            painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(span.Row), static_cast<int>(right - left + 1), 1),
                             QColor::fromRgb(span.Colour));
        }
    }
    painter.restore();
}

}  // namespace raumsonde
