#pragma once

#include <QImage>

#include <array>

#include "fonts.h"

namespace raumsonde::generator {

// The sizes of the menu icon in the hicolor theme, px; 48 is also the one
// compiled into the program as its window icon.
inline constexpr std::array<int, 8> ProgramIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int CompiledProgramIconSize = 48;
// The browser edition's icons: its tab (48) and, installed as an app, its
// launcher and splash screen (192, 512).
inline constexpr std::array<int, 3> WebIconSizes = {48, 192, 512};

// DrawProgramIcon — the program icon, size × size px, set at that size
// (never scaled from another): "Raum" over "sonde" in white on black, grey
// levels only, so that it keeps within a 256-colour palette. Below
// LegibleWordsSize the two words would need letters a few pixels high, so
// the small icons show the "R" alone.
inline constexpr int LegibleWordsSize = 32;  // px
QImage DrawProgramIcon(const PictureFonts& fonts, int size);

}  // namespace raumsonde::generator
