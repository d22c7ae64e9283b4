#pragma once

#include <QImage>

#include "fonts.h"

namespace raumsonde::generator {

// The orbit chart background: 1000 × 500, white, with the Sun, the orbits of
// Earth and Jupiter, the arc of Pluto's orbit and the dark right border.
QImage DrawOrbitChart();

// The velocity chart background: 1000 × 500, white, with both axes, their
// ticks and labels, the units and the speed gridlines.
// Throws: std::runtime_error when a label's pixels would not fill the box
// the chart keeps for it (a different font build, for instance).
QImage DrawVelocityChart(const PictureFonts& fonts);

}  // namespace raumsonde::generator
