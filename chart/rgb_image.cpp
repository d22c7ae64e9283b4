/*
 * Fills a new picture's bytes with one colour, three bytes per pixel in red, green, blue order.
 */
#include "rgb_image.h"

namespace raumsonde {

RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(width), height_(height), bytes_(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    for (std::size_t i = 0; i < bytes_.size(); i += 3) {
        bytes_[i] = fill.R;
        bytes_[i + 1] = fill.G;
        bytes_[i + 2] = fill.B;
    }
}

}  // namespace raumsonde
