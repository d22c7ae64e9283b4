// The orbit chart: its picture with trail and orbit names, the clean copy it
// is restored from, and the two planet markers of the marker layer.
#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

#include "chart_picture.h"
#include "pixel_mapping.h"
#include "sim_state.h"

class QPainter;

namespace raumsonde {

class OrbitChart {
public:
    // The picture starts as a copy of `background`, which is kept as the
    // clean copy. Both are held as 24-bit RGB; a null background gives a
    // white picture.
    explicit OrbitChart(const QImage& background);

    const QImage& Picture() const { return picture_; }
    // The clean copy; drawing never changes it. Null once released.
    const QImage& Background() const { return background_; }

    struct SamplePixels {
        Pixel Probe, Earth, Jupiter;
    };
    // PlotOrbitSample — maps probe, Earth and Jupiter, then sets the probe's
    // pixel black; a pixel off the picture is skipped silently. The markers
    // are the caller's to draw (PaintOrbitMarkers) from the returned pixels.
    // Throws: SimError InvalidOperation from the mapping, before any drawing.
    SamplePixels PlotOrbitSample(const SimState& s);

    // DrawOrbitLabels — "Erdbahn", "Jupiterbahn", "Plutobahn" in DejaVu Sans
    // 13 px, black on an opaque white cell (full advance × full font height)
    // whose top left corner is the label's point. Needs a QGuiApplication.
    void DrawOrbitLabels();

    // RestoreOrbitChart — the picture becomes a fresh copy of the clean
    // copy, or a white picture once that is released.
    void RestoreOrbitChart();
    // Drops the clean copy, as the program does at "Ende".
    void ReleaseBackground();

private:
    QImage background_;
    QImage picture_;
};

// One horizontal run of marker pixels, columns Left to Right inclusive.
// 64-bit so that discs around far-away 32-bit pixels need no care.
struct MarkerSpan {
    std::int64_t Row, Left, Right;
    QRgb Colour;
    friend bool operator==(const MarkerSpan&, const MarkerSpan&) = default;
};

inline constexpr int EarthMarkerHalfSize = 3;    // disc of 6 × 6 px
inline constexpr int JupiterMarkerHalfSize = 4;  // disc of 8 × 8 px
inline constexpr QRgb MarkerOutline = 0xff000000;  // black 1-px pen
inline constexpr QRgb MarkerFill = 0xff404040;     // RGB(64, 64, 64), the window's colour

// MarkerDisc — the pixels of the marker disc around `centre`.
//
// Given: the disc covers columns centre.x − half to centre.x + half − 1 and
// the same rows, i.e. the ellipse box (c − half, c + half) without its right
// column and bottom row. A pixel belongs to the disc when its centre lies in
// the circle inscribed in that box; it is outline when one of its four
// neighbours does not belong, fill otherwise.
// Returns: spans row by row, left to right; unclipped.
std::vector<MarkerSpan> MarkerDisc(Pixel centre, int half);

// PaintOrbitMarkers — Earth's disc, then Jupiter's, pixel by pixel without
// smoothing, clipped to the chart rectangle. The painter's coordinates are
// chart pixels.
void PaintOrbitMarkers(QPainter& painter, Pixel earth, Pixel jupiter);

}  // namespace raumsonde
