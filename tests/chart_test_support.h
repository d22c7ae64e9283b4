// Small readers shared by the chart drawing tests.
#pragma once

#include <ostream>
#include <vector>

#include "chart_picture.h"
#include "pixel_mapping.h"
#include "rgb_image.h"

namespace raumsonde {

inline void PrintTo(const Pixel& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Rgb& c, std::ostream* out) { *out << "rgb(" << +c.R << ", " << +c.G << ", " << +c.B << ")"; }
// A picture is too large to print: its size will do.
inline void PrintTo(const RgbImage& p, std::ostream* out) { *out << p.Width() << " × " << p.Height() << " picture"; }

namespace testing_support {

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kGrey{128, 128, 128};

inline Rgb At(const RgbImage& picture, Pixel p) { return picture.At(p.x, p.y); }

// The pixels where two pictures of the same size differ, row by row.
inline std::vector<Pixel> Differences(const RgbImage& a, const RgbImage& b) {
    std::vector<Pixel> out;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (!(a.At(x, y) == b.At(x, y))) out.push_back({x, y});
        }
    }
    return out;
}

inline RgbImage Filled(Rgb colour, int width = ChartWidth, int height = ChartHeight) {
    return RgbImage(width, height, colour);
}

}  // namespace testing_support
}  // namespace raumsonde
