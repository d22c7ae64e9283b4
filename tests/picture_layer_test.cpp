// The run encoding the chart pictures travel in: what goes in comes out,
// a layer sets only its own pixels, and damaged bytes are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "chart_test_support.h"
#include "picture_layer.h"

namespace raumsonde {
namespace {

using namespace testing_support;

// Long runs, single pixels and runs across row ends, from a fixed seed.
RgbImage Patchwork(int width, int height) {
    RgbImage picture = Filled(kWhite, width, height);
    std::uint32_t seed = 99;
    Rgb colour = kBlack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            if (seed >> 28 == 0) colour = {static_cast<std::uint8_t>(seed >> 8), static_cast<std::uint8_t>(seed >> 16), 7};
            picture.Set(x, y, colour);
        }
    }
    return picture;
}

TEST(PictureLayer, APictureComesBackPixelForPixel) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{1000, 500}}) {
        const RgbImage picture = Patchwork(width, height);
        const PictureLayer layer = PictureLayer::Encode(picture);
        EXPECT_EQ(layer.ToImage(kGrey), picture) << width << " × " << height;
        // What is written is what is read.
        const std::optional<PictureLayer> read = PictureLayer::Read(layer.Runs());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, layer);
        EXPECT_EQ(read->ToImage(), picture);
    }
    // Runs do compress: a white chart is a handful of bytes.
    EXPECT_LT(PictureLayer::Encode(Filled(kWhite)).Runs().size(), 16u);
}

TEST(PictureLayer, SetsItsPixelsAndLeavesTheRest) {
    // A frame one pixel wide and a dot, over a picture that is not white.
    const auto frame = [](int x, int y) -> std::optional<Rgb> {
        if (x == 0 || y == 0 || x == 9 || y == 5) return kBlack;
        if (x == 4 && y == 2) return kWhite;
        return std::nullopt;
    };
    const PictureLayer layer = PictureLayer::Encode(10, 6, frame);
    RgbImage picture = Patchwork(10, 6);
    const RgbImage under = picture;
    layer.ApplyTo(picture);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(picture.At(x, y), frame(x, y).value_or(under.At(x, y))) << x << "," << y;
    // Twice is once.
    RgbImage twice = picture;
    layer.ApplyTo(twice);
    EXPECT_EQ(twice, picture);
    // A picture of another size, or none, is left alone.
    RgbImage other = Patchwork(6, 10);
    const RgbImage otherBefore = other;
    layer.ApplyTo(other);
    EXPECT_EQ(other, otherBefore);
    RgbImage null;
    layer.ApplyTo(null);
    EXPECT_TRUE(null.IsNull());
    // The empty layer covers nothing.
    RgbImage untouched = under;
    PictureLayer().ApplyTo(untouched);
    EXPECT_EQ(untouched, under);
}

TEST(PictureLayer, DamagedBytesAreRefused) {
    // 2 × 2: one run of 3 set pixels (head 3 << 1 | 1 = 7, then r, g, b) and
    // one untouched pixel (head 1 << 1 = 2).
    const std::vector<std::uint8_t> good = {2, 2, 7, 10, 20, 30, 2};
    ASSERT_TRUE(PictureLayer::Read(good).has_value());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing at all", {}},
        {"no height", {2}},
        {"too few pixels", {2, 2, 7, 10, 20, 30}},
        {"a run past the end", {2, 2, 7, 10, 20, 30, 4}},
        {"an empty run", {2, 2, 7, 10, 20, 30, 0, 2}},
        {"a colour cut short", {2, 2, 2, 7, 10, 20}},
        {"a byte after the last run", {2, 2, 7, 10, 20, 30, 2, 0}},
        {"a number that never ends", {2, 2, 0x87, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"a size beyond 2^30 pixels", {0x80, 0x80, 0x04, 0x80, 0x80, 0x04}},  // 65536 × 65536
    };
    for (const Case& c : cases) EXPECT_FALSE(PictureLayer::Read(c.bytes).has_value()) << c.what;
    // A picture without pixels has no runs.
    EXPECT_TRUE(PictureLayer::Read(std::vector<std::uint8_t>{0, 5}).has_value());
    EXPECT_FALSE(PictureLayer::Read(std::vector<std::uint8_t>{0, 5, 2}).has_value());
}

}  // namespace
}  // namespace raumsonde
