// Small readers shared by the chart drawing tests.
#pragma once

#include <QImage>

#include <ostream>
#include <vector>

#include "chart_picture.h"
#include "pixel_mapping.h"

namespace raumsonde {

inline void PrintTo(const Pixel& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

namespace testing_support {

inline constexpr QRgb kBlack = 0xff000000;
inline constexpr QRgb kWhite = 0xffffffff;
inline constexpr QRgb kGrey = 0xff808080;

inline QRgb At(const QImage& picture, Pixel p) { return picture.pixel(p.x, p.y) | 0xff000000; }

// The pixels where two pictures of the same size differ, row by row.
inline std::vector<Pixel> Differences(const QImage& a, const QImage& b) {
    std::vector<Pixel> out;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) out.push_back({x, y});
        }
    }
    return out;
}

inline QImage Filled(QRgb colour) {
    QImage picture(ChartWidth, ChartHeight, QImage::Format_RGB888);
    picture.fill(colour);
    return picture;
}

}  // namespace testing_support
}  // namespace raumsonde
