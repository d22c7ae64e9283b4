// The velocity chart's line rasteriser: pixel count, ends, straightness,
// its rule for halves, and clipping of segments from far away.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "chart_line.h"
#include "chart_test_support.h"

namespace raumsonde {
namespace {

using namespace testing_support;

__extension__ typedef __int128 Wide;

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

struct Size {
    int width, height;
};

RgbImage Blank(Size size) { return Filled(kWhite, size.width, size.height); }

RgbImage Drawn(Pixel from, Pixel to, Size size = {ChartWidth, ChartHeight}) {
    RgbImage picture = Blank(size);
    DrawLineExcludingEnd(picture, from, to, kBlack);
    return picture;
}

// The definition the rasteriser follows, pixel by pixel along the whole
// segment: the minor offset is i·a/b rounded, halves away from the start.
// Only usable for segments of moderate length.
RgbImage Reference(Pixel from, Pixel to, Size size) {
    RgbImage picture = Blank(size);
    const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
    const bool xMajor = Abs(dx) >= Abs(dy);
    const std::int64_t b = xMajor ? Abs(dx) : Abs(dy), a = xMajor ? Abs(dy) : Abs(dx);
    for (std::int64_t i = 0; i < b; ++i) {
        const std::int64_t k = (2 * i * a + b) / (2 * b);
        const std::int64_t major = (xMajor ? from.x : from.y) + ((xMajor ? dx : dy) < 0 ? -i : i);
        const std::int64_t minor = (xMajor ? from.y : from.x) + ((xMajor ? dy : dx) < 0 ? -k : k);
        const std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (picture.Contains(x, y)) picture.Set(int(x), int(y), kBlack);
    }
    return picture;
}

TEST(DrawLineExcludingEnd, ShortSegmentsInEveryDirection) {
    const Pixel from{500, 250};
    const std::vector<Pixel> deltas = {
        {9, 0},  {-9, 0}, {0, 6},  {0, -6},                                       // horizontal, vertical
        {5, 5},  {-5, 5}, {5, -5}, {-5, -5},                                      // diagonals
        {7, 3},  {3, 7},  {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7}, {3, -7}, {7, -3},  // all eight octants
        {4, 1},  {1, 4},  {-4, -1}, {10, 5}, {1, 2},                              // halves to round
        {250, 1}, {-1, 249},                                                      // long and nearly straight
    };
    for (const Pixel d : deltas) {
        const Pixel to{from.x + d.x, from.y + d.y};
        SCOPED_TRACE(::testing::Message() << "delta " << d.x << "," << d.y);
        const RgbImage picture = Drawn(from, to);
        const std::vector<Pixel> painted = Differences(picture, Filled(kWhite));
        const bool xMajor = std::abs(d.x) >= std::abs(d.y);
        const int b = xMajor ? std::abs(d.x) : std::abs(d.y);
        const int a = xMajor ? std::abs(d.y) : std::abs(d.x);
        EXPECT_EQ(static_cast<int>(painted.size()), b);
        EXPECT_EQ(At(picture, from), kBlack);
        EXPECT_EQ(At(picture, to), kWhite);
        // One pixel per step along the major axis, each within half a pixel
        // of the true line, a half rounded away from the start; consecutive
        // pixels touch.
        int previousOffset = 0;
        for (int i = 0; i < b; ++i) {
            int found = 0, offset = 0;
            for (const Pixel p : painted) {
                const int major = xMajor ? (p.x - from.x) * (d.x < 0 ? -1 : 1) : (p.y - from.y) * (d.y < 0 ? -1 : 1);
                if (major != i) continue;
                ++found;
                offset = xMajor ? (p.y - from.y) * (d.y < 0 ? -1 : 1) : (p.x - from.x) * (d.x < 0 ? -1 : 1);
            }
            ASSERT_EQ(found, 1) << "step " << i;
            const int miss = 2 * b * offset - 2 * a * i;  // twice b times the distance from the true line
            EXPECT_LE(std::abs(miss), b) << "step " << i;
            if (std::abs(miss) == b) {
                EXPECT_GT(miss, 0) << "a half at step " << i << " rounded towards the start";
            }
            EXPECT_LE(offset - previousOffset, 1);
            EXPECT_GE(offset - previousOffset, 0);
            previousOffset = offset;
        }
    }
}

TEST(DrawLineExcludingEnd, HandDrawnCasesAndMirrorImages) {
    // (0,0)→(4,1): offsets 0, 0.25, 0.5, 0.75 → 0, 0, 1, 1.
    EXPECT_EQ(Differences(Drawn({10, 10}, {14, 11}), Filled(kWhite)),
              (std::vector<Pixel>{{10, 10}, {11, 10}, {12, 11}, {13, 11}}));
    // Mirrored segments give mirrored pixels: the rule knows no octant.
    const Pixel c{500, 250};
    for (const Pixel d : std::vector<Pixel>{{4, 1}, {10, 5}, {7, 3}, {13, 8}, {2, 1}}) {
        const RgbImage base = Drawn(c, {c.x + d.x, c.y + d.y});
        const RgbImage mirroredX = Drawn(c, {c.x - d.x, c.y + d.y});
        const RgbImage mirroredY = Drawn(c, {c.x + d.x, c.y - d.y});
        const RgbImage transposed = Drawn(c, {c.x + d.y, c.y + d.x});
        for (int dy = -15; dy <= 15; ++dy) {
            for (int dx = -15; dx <= 15; ++dx) {
                const Rgb p = At(base, {c.x + dx, c.y + dy});
                ASSERT_EQ(At(mirroredX, {c.x - dx, c.y + dy}), p) << d.x << "," << d.y;
                ASSERT_EQ(At(mirroredY, {c.x + dx, c.y - dy}), p) << d.x << "," << d.y;
                ASSERT_EQ(At(transposed, {c.x + dy, c.y + dx}), p) << d.x << "," << d.y;
            }
        }
    }
}

TEST(DrawLineExcludingEnd, ZeroLengthDrawsNothing) {
    for (const Pixel p : std::vector<Pixel>{{0, 0}, {500, 250}, {999, 499}, {-5, 7}, {INT32_MAX, INT32_MIN}}) {
        EXPECT_EQ(Drawn(p, p), Filled(kWhite)) << p.x << "," << p.y;
    }
}

TEST(DrawLineExcludingEnd, ClipsLikeTheWholeSegment) {
    // Segments that cross the picture's edges, drawn whole by the reference,
    // on a small picture so that most of them do.
    const Size size{120, 70};
    std::uint32_t seed = 12345;
    const auto next = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    for (int n = 0; n < 3000; ++n) {
        const Pixel from{next(-150, 270), next(-100, 170)};
        const Pixel to{next(-150, 270), next(-100, 170)};
        const RgbImage picture = Drawn(from, to, size);
        const RgbImage reference = Reference(from, to, size);
        if (picture != reference) {
            ADD_FAILURE() << from.x << "," << from.y << " → " << to.x << "," << to.y << ": "
                          << ::testing::PrintToString(Differences(picture, reference));
            return;
        }
    }
}

TEST(DrawLineExcludingEnd, FarAwayEndpointsDrawTheVisiblePart) {
    // Expected pixels written out; each segment is over 2^31 pixels long,
    // so drawing it pixel by pixel would not finish in any reasonable time.
    const auto row = [](int y, int x0, int x1) {
        std::vector<Pixel> v;
        for (int x = x0; x <= x1; ++x) v.push_back({x, y});
        return v;
    };
    std::vector<Pixel> diagonal, column501;
    for (int i = 0; i < 500; ++i) diagonal.push_back({i, i});
    for (int y = 0; y < 500; ++y) column501.push_back({501, y});
    struct Case {
        const char* what;
        Pixel from, to;
        std::vector<Pixel> expected;  // row by row
    };
    const Case cases[] = {
        {"horizontal through", {INT32_MIN, 100}, {INT32_MAX, 100}, row(100, 0, 999)},
        {"diagonal through", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, diagonal},
        {"diagonal back", {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, diagonal},
        // One column step over 2^32 − 1 rows: it falls at row 0, a half rounded up.
        {"steep through", {500, INT32_MIN}, {501, INT32_MAX}, column501},
        {"from inside outwards", {500, 250}, {INT32_MAX, 250}, row(250, 500, 999)},
        {"from outside inwards", {INT32_MIN, 250}, {500, 250}, row(250, 0, 499)},
        {"passing above", {INT32_MIN, -10}, {INT32_MAX, -5}, {}},
        {"passing left", {-3, INT32_MIN}, {-1, INT32_MAX}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Differences(Drawn(c.from, c.to), Filled(kWhite)), c.expected);
    }
}

TEST(DrawLineExcludingEnd, FarSlantedSegmentStaysOnItsLine) {
    // A shallow segment from far outside: every painted pixel is within half
    // a pixel of the true line, one per column while the line is in view.
    const Pixel from{-2000000000, -1000000000};
    const Pixel to{2000000000, 1000000500};
    const RgbImage picture = Drawn(from, to);
    const Wide dx = Wide{to.x} - from.x, dy = Wide{to.y} - from.y;
    int painted = 0;
    for (int x = 0; x < ChartWidth; ++x) {
        int inColumn = 0;
        for (int y = 0; y < ChartHeight; ++y) {
            if (At(picture, {x, y}) != kBlack) continue;
            ++inColumn;
            const Wide miss = 2 * dx * (Wide{y} - from.y) - 2 * dy * (Wide{x} - from.x);
            EXPECT_LE(miss < 0 ? -miss : miss, dx) << x << "," << y;
        }
        EXPECT_LE(inColumn, 1) << "column " << x;
        painted += inColumn;
    }
    // The true line is y = 250 + 0.500000125·x: in view for columns 0 to 498.
    EXPECT_EQ(painted, 499);
}

}  // namespace
}  // namespace raumsonde
