// The runner's command line, shared by raumsonde-sim and its WebAssembly
// build for node: the option table (each option written once: its name, its
// value, its help text, its modes), the checks of what was given and the
// reading of a single run's options, with their German messages. No Qt: the
// desktop runner parses with Qt's parser and hands over what it found; the
// one for node parses with ParseArguments, which follows the same rules.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "recorded_run.h"

namespace raumsonde {

enum class Option {
    Preset, Speed, Jupiter, NoJupiter, DecimalSeparator, MaxSteps, Output, OrbitPng, VelocityPng,
    Sweep, Both, Until, Jobs, Shard, Resume, Merge, Status, Plot,
};
inline constexpr std::size_t kOptionCount = 18;

// The modes an option belongs to.
enum ModeMask : unsigned { kSingle = 1, kSweep = 2, kMerge = 4, kAllModes = kSingle | kSweep | kMerge };

struct OptionSpec {
    Option Id;
    const char* Name;         // without the dashes
    const char* ValueName;    // nullptr for a switch; an option with a value takes it once
    const char* Description;  // for --help
    unsigned Modes;
    bool Picture;             // names a PNG: the application must be able to draw text
    bool InNode;              // the runner for node has it too (no pictures, no sweeps there)
};

// What a run does, for --help.
extern const char* const kRunDescription;

// In the order --help lists them.
extern const std::array<OptionSpec, kOptionCount> kOptions;
const OptionSpec& Spec(Option option);

// A command line that cannot be run, with its German message.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a command line gave: the options set, each value in order (bytes as
// given), and the other arguments.
class GivenOptions {
public:
    void Set(Option option);                      // a switch
    void Add(Option option, std::string value);  // an option with a value
    bool IsSet(Option option) const { return set_[Index(option)]; }
    // The last value given, as Qt's parser has it; empty when none.
    const std::string& Value(Option option) const;
    std::size_t Count(Option option) const { return values_[Index(option)].size(); }
    std::vector<std::string> Positional;

    friend bool operator==(const GivenOptions&, const GivenOptions&) = default;

private:
    static std::size_t Index(Option option) { return static_cast<std::size_t>(option); }
    std::array<bool, kOptionCount> set_{};
    std::array<std::vector<std::string>, kOptionCount> values_;
};

enum class SweepMode { None, Sweep, Merge };

// Which mode the command line asks for. Options that belong to another mode
// (--speed with --sweep, --jobs without it, ...) are refused: the one named
// is the first in the table among those of the fewest modes.
SweepMode ModeOf(const GivenOptions& given);
// The first option with a value that is given more than once, or nullptr.
const OptionSpec* GivenTwice(const GivenOptions& given);
// The checks before any value is read, in the runner's order: the mode,
// arguments that are no option (only --merge takes files), an option with
// a value given twice. Throws CommandLineError.
SweepMode CheckGiven(const GivenOptions& given);

// A single run's options: the preset (default the first), the speed text,
// the Jupiter switch, the separator (`systemSeparator` unless given) and the
// step limit. Throws CommandLineError for values out of their range. The
// speed text is read only when the run starts.
RunOptions ReadRunOptions(const GivenOptions& given, char systemSeparator);

// A whole number as the runner reads one (Qt's toLongLong): ASCII white
// space around it, an optional sign, decimal digits, within 64 bits.
bool ReadInteger(std::string_view text, long long& value);

// The arguments (without the program's name), read by the rules of the
// desktop runner's parser (Qt's QCommandLineParser as raumsonde-sim sets it
// up): "--name value" and "--name=value", a value taken from the next
// argument whatever it looks like; "-hv" as the short options h and v
// (--help, --version); "--" ends the options; "-" and anything without a
// dash is an argument. Throws CommandLineError with the message the desktop
// runner gives: the first unknown option, else the last other error.
struct ParsedArguments {
    GivenOptions Given;
    bool Help = false;
    bool Version = false;
};
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

}  // namespace raumsonde
