/*
 * Sets whole pixels on a picture. SetPixel drops coordinates outside it, and both line functions
 * go through SetPixel. The lines include both ends, whichever end is given first. CirclePixels
 * works out one octant of odd half-pixel offsets and mirrors it. FilledCircle fills each row
 * between its leftmost and rightmost rim pixels and then draws the rim.
 */
#include "raster.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace raumsonde::generator {

void SetPixel(QImage& picture, int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    picture.setPixel(x, y, colour);
}

void HorizontalLine(QImage& picture, int x0, int x1, int y, QRgb colour) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) SetPixel(picture, x, y, colour);
}

void VerticalLine(QImage& picture, int x, int y0, int y1, QRgb colour) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) SetPixel(picture, x, y, colour);
}

std::vector<QPoint> CirclePixels(int centreX2, int centreY2, int radius2) {
    if (centreX2 % 2 == 0 || centreY2 % 2 == 0 || radius2 % 2 == 0 || radius2 < 1)
        throw std::invalid_argument("circle centre and radius must be odd half-pixel counts");

    // Offsets from the centre are odd in doubled coordinates. Walking the
    // octant where |dx| >= |dy|, dx is the odd number nearest to
    // sqrt(r² − dy²): the largest odd dx with (dx − 1)² <= r² − dy².
    const long long r2 = static_cast<long long>(radius2) * radius2;
    // A set holds each offset once where mirrored copies coincide, as on the diagonal when dx
    // equals dy.
    std::set<std::pair<int, int>> offsets;
    // Example with radius2 = 9: for dy 1 and 3, dx stays 9; for dy 5 it drops to 7; for dy 7 it
    // drops to 5, and the loop ends. So the offsets are ±9, which about 1897 gives columns 944 and
    // 953.
    long long dx = radius2;
    for (long long dy = 1;; dy += 2) {
        while ((dx - 1) * (dx - 1) > r2 - dy * dy) dx -= 2;
        // dy passing dx means the octant is done.
        if (dy > dx) break;
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                offsets.emplace(static_cast<int>(sx * dx), static_cast<int>(sy * dy));
                offsets.emplace(static_cast<int>(sx * dy), static_cast<int>(sy * dx));
            }
        }
    }

    std::vector<QPoint> pixels;
    pixels.reserve(offsets.size());
    // An odd centre plus an odd offset is even, so halving it gives a whole pixel.
    for (const auto& [ox, oy] : offsets) pixels.emplace_back((centreX2 + ox) / 2, (centreY2 + oy) / 2);
    return pixels;
}

void FilledCircle(QImage& picture, int centreX2, int centreY2, int radius2, QRgb outline,
                  QRgb fill) {
    const std::vector<QPoint> rim = CirclePixels(centreX2, centreY2, radius2);
    // Keyed by row, each entry holds that row's leftmost and rightmost rim columns.
    std::map<int, std::pair<int, int>> rowSpan;
    for (const QPoint& p : rim) {
        auto [it, inserted] = rowSpan.try_emplace(p.y(), p.x(), p.x());
        if (!inserted) {
            it->second.first = std::min(it->second.first, p.x());
            it->second.second = std::max(it->second.second, p.x());
        }
    }
    for (const auto& [y, span] : rowSpan) HorizontalLine(picture, span.first, span.second, y, fill);
    // The rim is drawn after the fill, so the outline colour wins on the rim pixels.
    for (const QPoint& p : rim) SetPixel(picture, p.x(), p.y(), outline);
}

}  // namespace raumsonde::generator
