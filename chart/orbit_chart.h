// The orbit chart: its picture with trail and orbit names, the clean copy it
// is restored from, and the two planet markers of the marker layer.
#pragma once

#include <cstdint>
#include <vector>

#include "chart_picture.h"
#include "picture_layer.h"
#include "pixel_mapping.h"
#include "rgb_image.h"
#include "sim_state.h"

namespace raumsonde {

class OrbitChart {
public:
    // The picture starts as a copy of `background`, which is kept as the
    // clean copy; a null background gives a white picture. `labels` are the
    // orbit names as DrawOrbitLabels sets them.
    OrbitChart(RgbImage background, PictureLayer labels);

    const RgbImage& Picture() const { return picture_; }
    // The clean copy; drawing never changes it. Null once released.
    const RgbImage& Background() const { return background_; }

    struct SamplePixels {
        Pixel Probe, Earth, Jupiter;
    };
    // PlotOrbitSample — maps probe, Earth and Jupiter, then sets the probe's
    // pixel black; a pixel off the picture is skipped silently. The markers
    // are the caller's to draw (ClippedMarkerSpans) from the returned pixels.
    // Throws: SimError InvalidOperation from the mapping, before any drawing.
    SamplePixels PlotOrbitSample(const SimState& s);

    // DrawOrbitLabels — "Erdbahn", "Jupiterbahn", "Plutobahn", each black on
    // an opaque white cell (full advance × full font height of DejaVu Sans at
    // 13 px) whose top left corner is the label's point: the pixels of the
    // labels layer.
    void DrawOrbitLabels();

    // RestoreOrbitChart — the picture becomes a fresh copy of the clean
    // copy, or a white picture once that is released.
    void RestoreOrbitChart();
    // Drops the clean copy, as the program does at "Ende".
    void ReleaseBackground();

private:
    RgbImage background_;
    PictureLayer labels_;
    RgbImage picture_;
};

// One horizontal run of marker pixels, columns Left to Right inclusive.
// 64-bit so that discs around far-away 32-bit pixels need no care.
struct MarkerSpan {
    std::int64_t Row, Left, Right;
    Rgb Colour;
    friend bool operator==(const MarkerSpan&, const MarkerSpan&) = default;
};

inline constexpr int EarthMarkerHalfSize = 3;    // disc of 6 × 6 px
inline constexpr int JupiterMarkerHalfSize = 4;  // disc of 8 × 8 px
inline constexpr Rgb MarkerOutline{0, 0, 0};     // black 1-px pen
inline constexpr Rgb MarkerFill{64, 64, 64};     // the window's colour

// MarkerDisc — the pixels of the marker disc around `centre`.
//
// Given: the disc covers columns centre.x − half to centre.x + half − 1 and
// the same rows, i.e. the ellipse box (c − half, c + half) without its right
// column and bottom row. A pixel belongs to the disc when its centre lies in
// the circle inscribed in that box; it is outline when one of its four
// neighbours does not belong, fill otherwise.
// Returns: spans row by row, left to right; unclipped.
std::vector<MarkerSpan> MarkerDisc(Pixel centre, int half);

// ClippedMarkerSpans — Earth's disc, then Jupiter's, cut to the chart
// rectangle: what the marker layer paints, pixel by pixel without smoothing.
std::vector<MarkerSpan> ClippedMarkerSpans(Pixel earth, Pixel jupiter);

}  // namespace raumsonde
