#include "chart_line.h"

#include <algorithm>
#include <cstdint>

namespace raumsonde {

namespace {

// Products of a 33-bit delta and a 33-bit distance need more than 64 bits.
__extension__ typedef __int128 Wide;

// ⌈n / d⌉ for d > 0.
Wide CeilDiv(Wide n, Wide d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

}  // namespace

void DrawLineExcludingEnd(RgbImage& image, Pixel from, Pixel to, Rgb colour) {
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t majorDelta = xMajor ? dx : dy;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t b = majorDelta < 0 ? -majorDelta : majorDelta;  // pixels to draw
    const std::int64_t a = minorDelta < 0 ? -minorDelta : minorDelta;  // a <= b
    if (b == 0 || image.IsNull()) return;
    const int majorStep = majorDelta < 0 ? -1 : 1;
    const int minorStep = minorDelta < 0 ? -1 : 1;
    const std::int64_t major0 = xMajor ? from.x : from.y;
    const std::int64_t minor0 = xMajor ? from.y : from.x;
    const std::int64_t majorSize = xMajor ? image.Width() : image.Height();
    const std::int64_t minorSize = xMajor ? image.Height() : image.Width();

    // Pixel i (0 <= i < b) lies at major0 + majorStep·i along the major axis
    // and minor0 + minorStep·k(i) along the minor one, k(i) = ⌊(2ia + b) / 2b⌋.
    Wide first = 0, last = b - 1;
    if (majorStep > 0) {
        first = std::max<Wide>(first, -major0);
        last = std::min<Wide>(last, majorSize - 1 - major0);
    } else {
        first = std::max<Wide>(first, major0 - (majorSize - 1));
        last = std::min<Wide>(last, major0);
    }
    // The offsets k that land inside the image along the minor axis.
    const Wide kLow = minorStep > 0 ? -minor0 : minor0 - (minorSize - 1);
    const Wide kHigh = minorStep > 0 ? minorSize - 1 - minor0 : minor0;
    if (a == 0) {
        if (kLow > 0 || kHigh < 0) return;
    } else {
        // k(i) >= K  <=>  i >= ⌈(2bK − b) / 2a⌉;  k(i) <= K  <=>  i <= ⌈(2bK + b) / 2a⌉ − 1.
        first = std::max(first, CeilDiv(2 * Wide{b} * kLow - b, 2 * Wide{a}));
        last = std::min(last, CeilDiv(2 * Wide{b} * kHigh + b, 2 * Wide{a}) - 1);
    }
    if (first > last) return;

    const Wide start = 2 * first * a + b;
    std::int64_t k = static_cast<std::int64_t>(start / (2 * Wide{b}));
    std::int64_t remainder = static_cast<std::int64_t>(start % (2 * Wide{b}));
    for (auto i = static_cast<std::int64_t>(first); i <= static_cast<std::int64_t>(last); ++i) {
        const auto major = static_cast<int>(major0 + majorStep * i);
        const auto minor = static_cast<int>(minor0 + minorStep * k);
        const int x = xMajor ? major : minor;
        const int y = xMajor ? minor : major;
        image.Set(x, y, colour);
        remainder += 2 * a;
        if (remainder >= 2 * b) {
            remainder -= 2 * b;
            ++k;
        }
    }
}

}  // namespace raumsonde
