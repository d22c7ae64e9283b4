// A picture stored as runs of equal pixels, and a layer that sets some
// pixels of a picture and leaves the others: how the built-in chart pictures
// and the orbit names travel from the picture generator into every program,
// the browser's included, without an image library or a font at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "rgb_image.h"

namespace raumsonde {

class PictureLayer {
public:
    // Covers nothing, 0 × 0: applying it changes nothing.
    PictureLayer() = default;

    // Encode — the layer whose pixel (x, y) is pixel(x, y), or none where
    // that gives nothing; pixels are asked row by row, left to right.
    static PictureLayer Encode(int width, int height, const std::function<std::optional<Rgb>(int x, int y)>& pixel);
    // Every pixel of `picture`.
    static PictureLayer Encode(const RgbImage& picture);

    // Read — a layer from the bytes Runs() gave; nothing when they are not
    // exactly such bytes (cut short, trailing bytes, runs that do not add up
    // to width × height, a size of more than 2^30 pixels).
    static std::optional<PictureLayer> Read(std::span<const std::uint8_t> runs);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The encoding: width and height, then runs over the pixels row by row,
    // each an unsigned LEB128 of (length << 1 | set) followed, for a run of
    // set pixels, by their red, green and blue bytes.
    const std::vector<std::uint8_t>& Runs() const { return runs_; }

    // ApplyTo — sets the layer's pixels on `picture`, which must have the
    // layer's size (a picture of another size is left as it is).
    void ApplyTo(RgbImage& picture) const;
    // The layer over a picture of one colour: for a layer that sets every
    // pixel, exactly the picture it was encoded from.
    RgbImage ToImage(Rgb under = kChartWhite) const;

    friend bool operator==(const PictureLayer&, const PictureLayer&) = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> runs_;  // with the size in front
    std::size_t firstRun_ = 0;        // where the runs begin in runs_
};

}  // namespace raumsonde
