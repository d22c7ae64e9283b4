#pragma once

#include <QImage>

#include "fonts.h"
#include "picture_layer.h"

namespace raumsonde::generator {

// The orbit chart background: 1000 × 500, white, with the Sun, the orbits of
// Earth and Jupiter, the arc of Pluto's orbit and the dark right border.
QImage DrawOrbitChart();

// The orbit names as the chart shows them: "Erdbahn", "Jupiterbahn" and
// "Plutobahn" in DejaVu Sans 13 px without smoothing, black on an opaque
// white cell (full advance × full font height) whose top left corner is the
// name's point. A layer of the chart's size: the cells' pixels and any glyph
// pixel outside them, nothing else.
// Throws: std::runtime_error when a pixel comes out neither black nor white.
PictureLayer DrawOrbitLabels(const PictureFonts& fonts);

// The velocity chart background: 1000 × 500, white, with both axes, their
// ticks and labels, the units and the speed gridlines.
// Throws: std::runtime_error when a label's pixels would not fill the box
// the chart keeps for it (a different font build, for instance).
QImage DrawVelocityChart(const PictureFonts& fonts);

// WriteChartPictureData — the two backgrounds and the names as byte arrays
// of their runs (PictureLayer::Runs) in a C++ include file: kOrbitChartRuns,
// kVelocityChartRuns, kOrbitLabelRuns.
// Throws: std::runtime_error when the file cannot be written.
void WriteChartPictureData(const QString& path, const QImage& orbit, const QImage& velocity,
                           const PictureLayer& labels);

}  // namespace raumsonde::generator
