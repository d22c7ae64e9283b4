// A picture as plain bytes: 24-bit RGB, rows top to bottom, no padding.
// What every chart draws into, on the desktop and in the browser alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raumsonde {

struct Rgb {
    std::uint8_t R, G, B;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kChartWhite{255, 255, 255};
inline constexpr Rgb kChartBlack{0, 0, 0};

class RgbImage {
public:
    // A null picture: no pixels. What a chart's clean copy is once released.
    RgbImage() = default;
    // width × height pixels of one colour; both must be at least 1.
    RgbImage(int width, int height, Rgb fill);

    bool IsNull() const { return bytes_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // 3 × Width bytes per row, rows one after the other.
    std::size_t BytesPerRow() const { return 3 * static_cast<std::size_t>(width_); }
    const std::uint8_t* Bytes() const { return bytes_.data(); }
    std::uint8_t* Bytes() { return bytes_.data(); }

    bool Contains(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The pixel at (x, y), which must lie inside.
    Rgb At(int x, int y) const {
        const std::uint8_t* p = bytes_.data() + Offset(x, y);
        return {p[0], p[1], p[2]};
    }
    void Set(int x, int y, Rgb c) {
        std::uint8_t* p = bytes_.data() + Offset(x, y);
        p[0] = c.R;
        p[1] = c.G;
        p[2] = c.B;
    }

    friend bool operator==(const RgbImage&, const RgbImage&) = default;

private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(y) * BytesPerRow() + 3 * static_cast<std::size_t>(x);
    }
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace raumsonde
