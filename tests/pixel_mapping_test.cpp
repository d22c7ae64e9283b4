#include <gtest/gtest.h>

#include "errors.h"
#include "pixel_mapping.h"
#include "extended_values.h"

namespace raumsonde {
namespace {

TEST(OrbitPixel, MapsModelPositions) {
    struct Case {
        Extended x, y;
        Pixel expected;
    };
    const Case cases[] = {
        {0, 0, {950, 250}},                      // the Sun
        {X(1.496e11L), 0, {976, 250}},              // 1 AU on +x: right of the drawn Earth circle
        {0, X(8.0036e11L), {950, 112}},             // Jupiter's orbit on +y: its drawn top row
        {-X(5.505e12L), X(1.448e12L), {0, 0}},         // the chart's top left corner
        {X(2.867e11L), -X(1.448e12L), {999, 500}},     // right column, just below the bottom row
        {-X(4.923e12L), 0, {100, 250}},             // the auto-pause distance: 849.95 px
        {-X(1.496e11L), -X(1.496e11L), {924, 276}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrbitPixel(c.x, c.y), c.expected) << static_cast<double>(c.x) << "," << static_cast<double>(c.y);
    }
}

TEST(VelocityPixel, MapsDistanceAndSpeed) {
    struct Case {
        Extended distance, speed;
        Pixel expected;
    };
    const Case cases[] = {
        {0, 0, {67, 467}},
        {X(1.496e11L), X(46045.968148463275L), {93, 7}},  // start point of a preset-1 curve
        {X(1.496e11L) * 35, 0, {982, 467}},            // 35 AU
        {0, 25000, {67, 217}},
        {0, 46549, {67, 2}},                         // the topmost row that is ever seen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VelocityPixel(c.distance, c.speed), c.expected) << static_cast<double>(c.distance);
    }
}

TEST(PixelMapping, KeepsTheLow32BitsAndFailsBeyond64) {
    // 2^40 pixels wraps to its low 32 bits, which are 0.
    const Extended metres = X(0x1p40L) / OrbitScale;
    const Pixel p = OrbitPixel(metres, 0);
    EXPECT_EQ(p.y, 250);
    EXPECT_EQ(static_cast<std::uint32_t>(p.x) - 950u, static_cast<std::uint32_t>(Round64(metres * OrbitScale)));
    EXPECT_THROW(OrbitPixel(X(1e80L), 0), SimError);
    EXPECT_THROW(VelocityPixel(0, X(1e21L)), SimError);
}

}  // namespace
}  // namespace raumsonde
