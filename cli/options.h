// The runner's options on Qt's parser. The table itself, the checks and the
// messages are Qt-free (command_line.h), shared with the runner for node.
#pragma once

#include <QCommandLineParser>
#include <QString>

#include "command_line.h"

namespace raumsonde {

QString NameOf(Option option);

// -h/--help, -v/--version, the table's options and the positional files of
// --merge, on `parser`.
void AddOptions(QCommandLineParser& parser);

// What `parser` found, byte for byte as given (see argument_bytes.h).
GivenOptions GivenFrom(const QCommandLineParser& parser);

// Whether the raw arguments ask for a picture (before any parser exists:
// the application object depends on it).
bool AsksForPicture(int argc, char* argv[]);

}  // namespace raumsonde
