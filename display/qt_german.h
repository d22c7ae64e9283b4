#pragma once

class QCoreApplication;

namespace raumsonde {

// Qt's own texts (the fields' context menus, --help headings, parser
// messages) in German whatever the user's locale: the program speaks one
// language. Returns false when the translation file is not installed
// (package qt6-translations-l10n); Qt's English texts remain then.
bool LoadGermanQtTexts(QCoreApplication& app);

}  // namespace raumsonde
