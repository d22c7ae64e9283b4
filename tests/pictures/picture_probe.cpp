/*
 * Reads pixels as plain colour triples and scans a region of a picture, clipped to its bounds, for
 * the pixels meeting a condition; InkBox and Count both read through At.
 */
#include "picture_probe.h"

#include <algorithm>

Rgb At(const QImage& picture, int x, int y) {
    // Alpha is dropped, so only the colour channels are compared.
    const QRgb p = picture.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

QRect InkBox(const QImage& picture, const QRect& region, const std::function<bool(Rgb)>& wanted) {
    QRect box;
    // Clipping keeps At inside the picture; a region wholly outside leaves an empty rectangle, so
    // no pixel is read.
    const QRect clipped = region & picture.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Uniting with a null box gives just the new pixel.
            if (wanted(At(picture, x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int Count(const QImage& picture, const QRect& region, const std::function<bool(Rgb)>& wanted) {
    int count = 0;
    const QRect clipped = region & picture.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) count += wanted(At(picture, x, y));
    }
    return count;
}

std::ostream& operator<<(std::ostream& out, const QRect& r) {
    // InkBox returns a null box when nothing matched.
    if (r.isNull()) return out << "(no pixels)";
    return out << "columns " << r.left() << " to " << r.right() << ", rows " << r.top() << " to "
               << r.bottom();
}
