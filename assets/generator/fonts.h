#pragma once

#include <QFont>
#include <QString>

namespace raumsonde::generator {

// The faces the pictures are set in, loaded from the files of the Debian
// package fonts-dejavu-core and from nowhere else.
struct PictureFonts {
    QString sans;   // family name of DejaVu Sans (regular and bold)
    QString serif;  // family name of DejaVu Serif (regular and bold)
};

// HideSystemFonts — makes fontconfig see no installed font at all.
//
// Must run before the QGuiApplication is created. Afterwards the only faces
// are those LoadPictureFonts adds, so the pictures come out the same whatever
// else a machine has installed; italics are slanted from the upright files.
void HideSystemFonts();

// LoadPictureFonts — registers the DejaVu files found in fontDirectory.
// Throws: std::runtime_error naming the file that is missing or unreadable.
PictureFonts LoadPictureFonts(const QString& fontDirectory);

// A face with a fixed pixel size, hinted fully.
QFont PixelFont(const QString& family, int pixelSize, bool bold = false);

}  // namespace raumsonde::generator
