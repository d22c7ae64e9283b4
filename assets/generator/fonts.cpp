/*
 * Sets up the faces the generator draws with. It can blank fontconfig's view of installed fonts,
 * register the four DejaVu files of one directory as application fonts, and build pixel-sized,
 * fully hinted QFont values from the family names that registration returns.
 */
#include "fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>

namespace raumsonde::generator {

namespace {

// Registers one file and returns the first family it provides. A negative id or a file yielding no
// family throws, naming the path.
QString AddFontFile(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
        throw std::runtime_error("cannot load font file " + path.toStdString() +
                                 " (Debian package fonts-dejavu-core)");
    return families.first();
}

}  // namespace

void HideSystemFonts() {
    // A configuration without font directories. fontconfig reads it when the
    // font database first starts, so the file has to outlive that moment; it
    // stays until the generator exits.
    static std::unique_ptr<QTemporaryFile> config;
    // On a repeated call, assigning a new file to the static pointer destroys the previous one.
    config = std::make_unique<QTemporaryFile>();
    if (!config->open()) throw std::runtime_error("cannot write a temporary fontconfig file");
    config->write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                  "<fontconfig></fontconfig>\n");
    config->flush();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config->fileName()));
}

PictureFonts LoadPictureFonts(const QString& fontDirectory) {
    const QDir dir(fontDirectory);
    PictureFonts fonts;
    fonts.sans = AddFontFile(dir.filePath(QStringLiteral("DejaVuSans.ttf")));
    // The bold files are only registered, so that setBold on the family can use them. The names
    // they return are not kept.
    AddFontFile(dir.filePath(QStringLiteral("DejaVuSans-Bold.ttf")));
    fonts.serif = AddFontFile(dir.filePath(QStringLiteral("DejaVuSerif.ttf")));
    AddFontFile(dir.filePath(QStringLiteral("DejaVuSerif-Bold.ttf")));
    return fonts;
}

QFont PixelFont(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(true);
    return font;
}

}  // namespace raumsonde::generator
