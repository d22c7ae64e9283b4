#pragma once

#include <QImage>

#include "fonts.h"

namespace raumsonde::generator {

// The program icon: 48 × 48, "Raum" over "sonde" in white on black, grey
// levels only, so that it keeps within a 256-colour palette.
QImage DrawProgramIcon(const PictureFonts& fonts);

}  // namespace raumsonde::generator
