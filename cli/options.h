// The runner's options, each written once: its name, its value, its help
// text, and the modes it belongs to. The parser, the picture check before
// the application starts, the mode rules and the given-once rule all read
// this table.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <array>
#include <string_view>

namespace raumsonde {

enum class Option {
    Preset, Speed, Jupiter, NoJupiter, DecimalSeparator, MaxSteps, Output, OrbitPng, VelocityPng,
    Sweep, Both, Until, Jobs, Shard, Resume, Merge, Plot,
};

// The modes an option belongs to.
enum ModeMask : unsigned { kSingle = 1, kSweep = 2, kMerge = 4, kAllModes = kSingle | kSweep | kMerge };

struct OptionSpec {
    Option Id;
    const char* Name;         // without the dashes
    const char* ValueName;    // nullptr for a switch; an option with a value takes it once
    const char* Description;  // for --help
    unsigned Modes;
    bool Picture;             // names a PNG: the application must be able to draw text
};

// In the order --help lists them.
extern const std::array<OptionSpec, 17> kOptions;
const OptionSpec& Spec(Option option);
QString NameOf(Option option);

// The table's options, and the positional files of --merge, on `parser`.
void AddOptions(QCommandLineParser& parser);

// Whether the raw arguments ask for a picture (before any parser exists:
// the application object depends on it).
bool AsksForPicture(int argc, char* argv[]);

enum class SweepMode { None, Sweep, Merge };
// Which mode the command line asks for. Throws SweepError for options that
// belong to another mode (--speed with --sweep, --jobs without it, ...):
// the one named is the first in the table among those of the fewest modes.
SweepMode ModeOf(const QCommandLineParser& parser);

// The first option with a value that is given more than once, or an empty
// text.
QString GivenTwice(const QCommandLineParser& parser);

}  // namespace raumsonde
