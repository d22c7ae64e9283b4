/*
 * Loads the bundled DejaVu Sans faces into Qt's font database once and returns the family name
 * that every chart text is set in.
 */
#include "chart_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace raumsonde {

QString ChartFontFamily() {
    // The lambda runs only on the first call; the bold file's id is not kept, for only the regular
    // face's id is asked for the family name.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(RAUMSONDE_FONT_DIR "/DejaVuSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(RAUMSONDE_FONT_DIR "/DejaVuSans-Bold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A failed load returns id -1, whose family list is empty, so the plain name "DejaVu Sans"
        // is asked of the platform instead.
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return family;
}

}  // namespace raumsonde
