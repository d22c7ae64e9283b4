/*
 * Installs Qt's own German base translation on the application, whatever the user's locale.
 */
#include "qt_german.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace raumsonde {

bool LoadGermanQtTexts(QCoreApplication& app) {
    // Parented to the app so it lives as long as the app. On a failed load it is deleted at once
    // instead.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace raumsonde
