// png_probe FILE [X Y]... — prints the picture's width and height, then the
// red, green and blue of each pixel asked for, one line each. Lets the shell
// tests of the runner look into the pictures it writes. Exit 1 if unreadable.
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: png_probe FILE [X Y]...\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "PNG");
    if (picture.isNull()) return 1;
    std::printf("%d %d\n", picture.width(), picture.height());
    for (int i = 2; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (!picture.valid(x, y)) return 1;
        const QRgb p = picture.pixel(x, y);
        std::printf("%d %d %d\n", qRed(p), qGreen(p), qBlue(p));
    }
    return 0;
}
