// The picture of a launch-speed sweep: years to Pluto's orbit against the
// launch speed, with and without Jupiter, the presets' speeds marked.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

#include "sweep_lines.h"

namespace raumsonde {

inline constexpr int SweepPlotWidth = 1920;  // px: a projector's full width
inline constexpr int SweepPlotHeight = 1080;
// The frame of the axes: the speeds run from its left to its right edge,
// the years from 0 at its bottom up to its top.
inline constexpr QRect SweepPlotArea(QPoint(190, 150), QPoint(SweepPlotWidth - 70, SweepPlotHeight - 290));
// Launches that never reach the orbit are marked on two rows this many px
// above the frame's bottom, with Jupiter and without.
inline constexpr int SweepPlotNotReachedRows[2] = {14, 30};
// The curves' colours (Okabe–Ito blue and vermillion).
inline constexpr QRgb SweepPlotWithJupiter = 0xff0072b2;
inline constexpr QRgb SweepPlotWithoutJupiter = 0xffd55e00;
// A launch that passed inside the real Jupiter: a black ring of this radius
// (px) around its point.
inline constexpr QRgb SweepPlotInsideJupiter = 0xff000000;
inline constexpr int SweepPlotRingRadius = 13;

// Draws the two curves (a launch that never reaches the orbit leaves a gap
// and a mark on a row along the bottom; a line joins only neighbours on the
// grid that both arrive; a launch through the real Jupiter is ringed)
// with axes and texts in German, numbers with `decimalSeparator`. Needs a
// QGuiApplication for the text.
QImage DrawSweepPlot(const std::vector<SweepPlotPoint>& points, char decimalSeparator);

}  // namespace raumsonde
