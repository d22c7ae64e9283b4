/*
 * Maps the system locale's decimal point to ',' or '.'.
 */
#include "decimal_separator.h"

#include <QLocale>

namespace raumsonde {

// Every locale separator other than a comma becomes '.'.
char SystemDecimalSeparator() { return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.'; }

}  // namespace raumsonde
