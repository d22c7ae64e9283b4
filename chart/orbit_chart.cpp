/*
 * Draws the probe's track on a working copy of the orbit background and builds the disc markers
 * for Earth and Jupiter. The chart keeps its clean background and its label layer beside the
 * working picture. The working picture starts as a copy of the background, or as white when there
 * is none. PlotOrbitSample paints only the probe's pixel and returns all three pixels, so a caller
 * can place markers from them. Once ReleaseBackground has run, RestoreOrbitChart yields a white
 * picture.
 */
#include "orbit_chart.h"

#include <algorithm>
#include <utility>

namespace raumsonde {

OrbitChart::OrbitChart(RgbImage background, PictureLayer labels)
    : background_(std::move(background)), labels_(std::move(labels)), picture_(ChartPictureFrom(background_)) {}

OrbitChart::SamplePixels OrbitChart::PlotOrbitSample(const SimState& s) {
    const SamplePixels pixels{OrbitPixel(s.ProbeX, s.ProbeY), OrbitPixel(s.EarthX, s.EarthY),
                              OrbitPixel(s.JupiterX, s.JupiterY)};
    // A pixel outside the chart is skipped but still returned.
    if (picture_.Contains(pixels.Probe.x, pixels.Probe.y)) picture_.Set(pixels.Probe.x, pixels.Probe.y, kChartBlack);
    return pixels;
}

void OrbitChart::DrawOrbitLabels() { labels_.ApplyTo(picture_); }

void OrbitChart::RestoreOrbitChart() { picture_ = ChartPictureFrom(background_); }

void OrbitChart::ReleaseBackground() { background_ = RgbImage(); }

std::vector<MarkerSpan> MarkerDisc(Pixel centre, int half) {
    // In half-pixel units relative to the box's centre a pixel centre lies at
    // an odd offset 2i + 1 − 2·half; comparing squares keeps it exact.
    const auto inside = [half](int i, int j) {
        if (i < 0 || j < 0 || i >= 2 * half || j >= 2 * half) return false;
        const int u = 2 * i + 1 - 2 * half;
        const int v = 2 * j + 1 - 2 * half;
        // For half = 2, u and v take the values -3, -1, 1 and 3, and the test is u² + v² <= 16.
        // The four corners give 18 and are left out, so 12 pixels remain.
        return u * u + v * v <= 4 * half * half;
    };
    std::vector<MarkerSpan> spans;
    const std::int64_t left = std::int64_t{centre.x} - half;
    const std::int64_t top = std::int64_t{centre.y} - half;
    for (int j = 0; j < 2 * half; ++j) {
        for (int i = 0; i < 2 * half; ++i) {
            if (!inside(i, j)) continue;
            // Neighbours outside the box count as outside. In the half = 2 case, the 8 border
            // pixels become outline and the inner 2×2 becomes fill.
            const bool outline = !inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1);
            const Rgb colour = outline ? MarkerOutline : MarkerFill;
            const std::int64_t x = left + i;
            // A pixel joins the previous span only when it is on the same row, directly to its
            // right, and the same colour.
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

std::vector<MarkerSpan> ClippedMarkerSpans(Pixel earth, Pixel jupiter) {
    std::vector<MarkerSpan> clipped;
    for (const auto& [centre, half] : {std::pair{earth, EarthMarkerHalfSize}, std::pair{jupiter, JupiterMarkerHalfSize}}) {
        for (const MarkerSpan& span : MarkerDisc(centre, half)) {
            // Whole rows outside the chart are dropped and columns are clamped. A span lying fully
            // left or right of the chart ends with left > right and is discarded.
            if (span.Row < 0 || span.Row >= ChartHeight) continue;
            const std::int64_t left = std::max<std::int64_t>(span.Left, 0);
            const std::int64_t right = std::min<std::int64_t>(span.Right, ChartWidth - 1);
            if (left <= right) clipped.push_back({span.Row, left, right, span.Colour});
        }
    }
    return clipped;
}

}  // namespace raumsonde
