/*
 * Turns the two drawn chart backgrounds and the label layer into one C++ include file of byte
 * arrays. Each QImage is flattened to an RgbImage and run-encoded with PictureLayer::Encode. The
 * label layer already holds runs, so its bytes are written as they are. The whole text is built in
 * memory before the file is opened, and a failed open, a short write or a failed flush throws.
 */
#include <QFile>

#include <stdexcept>
#include <string>

#include "charts.h"

namespace raumsonde::generator {

namespace {

// Converting to RGB888 first means every scan line holds three bytes per pixel in red, green, blue
// order, whatever format the chart was drawn in. Every pixel then overwrites the white fill of
// out.
RgbImage FromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage out(rgb.width(), rgb.height(), kChartWhite);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) out.Set(x, y, {row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    return out;
}

// A line break and indent come before every 24th value, so 50 bytes give lines of 24, 24 and 2.
// Each value keeps a trailing comma, which C++ accepts in an initializer list.
std::string Array(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::string text = "constexpr unsigned char " + std::string(name) + "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += i % 24 == 0 ? "\n   " : "";
        text += " " + std::to_string(bytes[i]) + ",";
    }
    return text + "\n};\n";
}

}  // namespace

void WriteChartPictureData(const QString& path, const QImage& orbit, const QImage& velocity,
                           const PictureLayer& labels) {
    const std::string text = "// Written by raumsonde_picture_generator: the chart pictures as runs.\n" +
                             Array("kOrbitChartRuns", PictureLayer::Encode(FromQImage(orbit)).Runs()) +
                             Array("kVelocityChartRuns", PictureLayer::Encode(FromQImage(velocity)).Runs()) +
                             Array("kOrbitLabelRuns", labels.Runs());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace raumsonde::generator
