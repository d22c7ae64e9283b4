#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <ostream>

// Small readers for pixel tests: colours as plain triples, and the bounding
// box of the pixels in a region that satisfy a condition.

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};

Rgb At(const QImage& picture, int x, int y);

// The smallest rectangle holding every pixel of region for which wanted is
// true; a null QRect if there is none.
QRect InkBox(const QImage& picture, const QRect& region, const std::function<bool(Rgb)>& wanted);

// How many pixels of region satisfy wanted.
int Count(const QImage& picture, const QRect& region, const std::function<bool(Rgb)>& wanted);

std::ostream& operator<<(std::ostream& out, const QRect& r);
