// The 1-pixel lines of the velocity chart, rasterised by our own rule so the
// curve does not depend on a paint engine's choices.
#pragma once

#include "pixel_mapping.h"
#include "rgb_image.h"

namespace raumsonde {

// DrawLineExcludingEnd — a solid 1-pixel line from `from` towards `to`.
//
// Given: any two 32-bit pixels, inside the image or far outside it.
// Draws: max(|dx|, |dy|) pixels, one per column (or per row, when the line is
// steeper than the diagonal), 8-connected: `from` is painted, `to` is not,
// so a polyline paints each joint once. Nothing for from == to.
// Rule: the k-th pixel along the major axis is offset along the minor axis by
// k·|minor delta| / |major delta| rounded, halves away from `from`. The offset
// depends only on the two magnitudes, so mirroring a line in either axis or
// in a diagonal mirrors its pixels; a line and its reverse may differ where
// a half is rounded.
// Clipping: the visible index range is solved for directly, so a segment
// from 2^31 pixels away costs no more than the pixels it shows.
void DrawLineExcludingEnd(RgbImage& image, Pixel from, Pixel to, Rgb colour);

}  // namespace raumsonde
