#pragma once

#include <QImage>

#include "fonts.h"

namespace raumsonde::generator {

// The info page: 973 × 644, the explanatory text in two justified columns
// under a centred bold title and a two-pixel rule, with the formulas behind
// the preset launch speeds typeset in a serif face.
// Throws: std::runtime_error when a column runs past the bottom margin.
QImage DrawInfoPage(const PictureFonts& fonts);

}  // namespace raumsonde::generator
