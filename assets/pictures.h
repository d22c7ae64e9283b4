#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

#include "constants.h"

namespace raumsonde {

// The program's built-in pictures. They are drawn by the generator in
// assets/generator at build time and compiled into the program; nothing is
// read from disk at run time. Each call returns a fresh image; QImage shares
// the pixels until one copy is drawn on.

inline constexpr QSize ChartPictureSize{ChartWidth, ChartHeight};  // both chart backgrounds, px
inline constexpr QSize InfoPageSize{973, 644};        // px
inline constexpr QSize ProgramIconSize{48, 48};       // px

// OrbitChartBackground — white, the Sun at (944–953, 245–254), the orbits of
// Earth, Jupiter and Pluto about (948.5, 249.5), a dark border in column 999.
// Returns: ChartPictureSize, QImage::Format_RGB888.
QImage OrbitChartBackground();

// VelocityChartBackground — white, axes crossing at column 66, row
// VelocityZeroSpeedRow,
// ticks, labels, units "km/s" and "AU", grey gridlines every 5 km/s.
// Returns: ChartPictureSize, QImage::Format_RGB888.
QImage VelocityChartBackground();

// InfoPage — the explanatory page shown at start and by "Info".
// Returns: InfoPageSize, QImage::Format_RGB888.
QImage InfoPage();

// ProgramIcon — "Raum" over "sonde", white on black, ProgramIconSize.
QIcon ProgramIcon();

}  // namespace raumsonde
