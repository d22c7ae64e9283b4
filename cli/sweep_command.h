// The runner's sweep and merge modes: their options, and everything between
// the command line and the files, which the runner writes.
#pragma once

#include <QCommandLineParser>
#include <QImage>

#include <optional>
#include <string>

#include "options.h"
#include "recorded_run.h"
#include "sweep.h"

namespace raumsonde {

struct SweepProducts {
    std::string Csv;             // the whole file
    std::optional<QImage> Plot;  // when --plot was given
    int Signal = 0;              // the signal that interrupted the sweep; nothing is to be written then
    std::string Note;            // for stderr at the end
};

// Runs the sweep (or merges the files) the command line asks for, with the
// separator and step limit already read into `single`. Shows a progress bar
// when stderr is a terminal. Interrupt, terminate and hang-up signals end a
// sweep early with Signal set. Throws SweepError.
SweepProducts RunSweepCommand(const QCommandLineParser& parser, SweepMode mode, const RunOptions& single);

}  // namespace raumsonde
