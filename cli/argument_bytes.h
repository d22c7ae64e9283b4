// Command-line arguments as text without losing bytes. A file name on Linux
// is any byte string; decoding it as UTF-8 would turn a byte that is not
// UTF-8 (lauf\xff.csv) into U+FFFD and so name another file. Each such byte
// is kept as the lone surrogate U+DC80 + (byte - 0x80) instead, and turned
// back into the same byte on the way out (the "surrogateescape" scheme).
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace raumsonde {

QString ArgumentText(const std::string& bytes);
std::string ArgumentBytes(const QString& text);
// The whole argv, the program name first, as ArgumentText.
QStringList ArgumentList(int argc, char* argv[]);

}  // namespace raumsonde
