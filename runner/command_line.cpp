/*
 * Holds the runner's option table and turns a command line into what a run needs. ParseArguments
 * reads the argument strings into a GivenOptions, with help and version flags beside it.
 * CheckGiven then decides the mode through ModeOf and refuses stray arguments and valued options
 * given twice. ReadRunOptions reads a single run's values last, using ReadInteger for whole
 * numbers. Every step reports a problem by throwing CommandLineError with a German message, and
 * ReadRunOptions relies on CheckGiven having run, since Value returns only the last of repeated
 * values.
 */
#include "command_line.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

#include "presets.h"

namespace raumsonde {

const char* const kRunDescription =
    "Rechnet einen Flug der Raumsonde ohne Fenster bis zum Ende (100 Jahre) und gibt jede\n"
    "Probe (alle 6000 Schritte) als CSV-Zeile aus; am Ende eine Zusammenfassung auf stderr.";

// Each Option has exactly one row here. The row order is the --help order, and it is also the
// tie-break ModeOf uses when naming an option that is not allowed. Modes is a bit mask of kSingle,
// kSweep and kMerge.
const std::array<OptionSpec, kOptionCount> kOptions = {{
    {Option::Preset, "preset", "N", "Startszenario 1 bis 5 (Geschwindigkeit und Jupiter-Schalter), Vorgabe 1.",
     kSingle, false, true},
    {Option::Speed, "speed", "TEXT", "Startgeschwindigkeit in m/s, gelesen wie das Eingabefeld.", kSingle, false,
     true},
    {Option::Jupiter, "jupiter", nullptr, "Jupiter wirksam.", kSingle | kSweep, false, true},
    {Option::NoJupiter, "no-jupiter", nullptr, "Jupiter nicht wirksam.", kSingle | kSweep, false, true},
    {Option::DecimalSeparator, "decimal-separator", "ZEICHEN",
     "Dezimaltrennzeichen \",\" oder \".\"; Vorgabe: aus den Spracheinstellungen.", kAllModes, false, true},
    {Option::MaxSteps, "max-steps", "N", "Nach N Schritten anhalten.", kSingle | kSweep, false, true},
    {Option::Output, "output", "DATEI", "CSV in diese Datei statt auf die Standardausgabe.", kAllModes, false, true},
    {Option::OrbitPng, "orbit-png", "DATEI",
     "Bahnkarte am Ende des Laufs als PNG in diese Datei (Spur und Bahnnamen, ohne Planetenmarken).", kSingle, true,
     false},
    {Option::VelocityPng, "velocity-png", "DATEI", "Geschwindigkeitskurven am Ende des Laufs als PNG in diese Datei.",
     kSingle, true, false},
    {Option::Sweep, "sweep", "VON:BIS:SCHRITT",
     "Sweep: je ein Lauf für VON, VON+SCHRITT, ... bis BIS (m/s, gelesen wie das Eingabefeld);"
     " eine CSV-Zeile je Start, nach Geschwindigkeit geordnet.",
     kSweep, false, false},
    {Option::Both, "both", nullptr,
     "Sweep: jede Geschwindigkeit mit und ohne Jupiter (Vorgabe, wenn weder --jupiter noch"
     " --no-jupiter gegeben ist).",
     kSweep, false, false},
    {Option::Until, "until", "autopause|horizon",
     "Sweep: ein Start endet beim Überschreiten der Plutobahn (autopause, Vorgabe) oder nach"
     " 100 Jahren (horizon).",
     kSweep, false, false},
    {Option::Jobs, "jobs", "N", "Sweep: so viele Starts gleichzeitig (Vorgabe: alle Prozessoren).", kSweep, false,
     false},
    {Option::Shard, "shard", "K/N",
     "Sweep: nur jeden N-ten Start, beginnend mit dem K-ten (K von 1 bis N), für mehrere"
     " Rechner; --output schreibt dann einen Teil, --merge fügt die Teile zusammen.",
     kSweep, false, false},
    {Option::Resume, "resume", "DATEI",
     "Sweep: fertige Starts laufend in DATEI festhalten; ein erneuter Aufruf mit derselben"
     " DATEI überspringt sie.",
     kSweep, false, false},
    {Option::Merge, "merge", nullptr,
     "Die als Argumente genannten Teile eines Sweeps (von --shard mit --output) zur CSV-Datei des"
     " ganzen Sweeps zusammenfügen; nur wenn alle Teile da, vollständig und unbeschädigt sind.",
     kMerge, false, false},
    {Option::Status, "status", nullptr,
     "Mit --merge: nichts zusammenfügen, sondern zeigen, wie weit die genannten Teile und"
     " Fortsetzungsdateien eines Sweeps sind.",
     kMerge, false, false},
    {Option::Plot, "plot", "DATEI",
     "Sweep oder --merge: Flugzeit bis zur Plutobahn über der Startgeschwindigkeit als PNG.", kSweep | kMerge, true,
     false},
}};

// Dereferences the search result without a check; this holds for every Option enumerator, because
// the table has a row for each.
const OptionSpec& Spec(Option option) {
    return *std::find_if(kOptions.begin(), kOptions.end(), [option](const OptionSpec& o) { return o.Id == option; });
}

void GivenOptions::Set(Option option) { set_[Index(option)] = true; }

// Marks the option as set and keeps every value in order, so Count can tell GivenTwice that it was
// repeated.
void GivenOptions::Add(Option option, std::string value) {
    set_[Index(option)] = true;
    values_[Index(option)].push_back(std::move(value));
}

// Returns a function-local static empty string when no value was given, so the reference stays
// valid after the call.
const std::string& GivenOptions::Value(Option option) const {
    static const std::string none;
    const std::vector<std::string>& values = values_[Index(option)];
    return values.empty() ? none : values.back();
}

SweepMode ModeOf(const GivenOptions& given) {
    const bool sweep = given.IsSet(Option::Sweep), merge = given.IsSet(Option::Merge);
    if (sweep && merge) throw CommandLineError("--sweep und --merge schließen einander aus.");
    // The mode as one bit of ModeMask, so an option belongs here when its Modes contains that bit.
    const unsigned mode = sweep ? kSweep : merge ? kMerge : kSingle;
    // Of the options that do not belong here, those of a single mode are
    // named first: they show best which mode was meant.
    std::vector<const OptionSpec*> foreign;
    for (const OptionSpec& o : kOptions) {
        if ((o.Modes & mode) == 0) foreign.push_back(&o);
    }
    // Sorting by the number of modes puts single-mode options first, and stable_sort keeps table
    // order among equals. Example: with --merge, both --jobs (sweep only) and --jupiter (single
    // and sweep) are foreign; if both are given, --jobs is named.
    std::stable_sort(foreign.begin(), foreign.end(), [](const OptionSpec* a, const OptionSpec* b) {
        return std::popcount(a->Modes) < std::popcount(b->Modes);
    });
    const char* where = sweep ? "mit --sweep" : merge ? "mit --merge" : "ohne --sweep";
    for (const OptionSpec* o : foreign) {
        if (given.IsSet(o->Id)) throw CommandLineError(std::string("--") + o->Name + " gilt nicht " + where + ".");
    }
    // Comes after the foreign-option check, so a wrong option is reported before a missing file.
    if (merge && given.Positional.empty()) throw CommandLineError("--merge braucht mindestens eine Datei.");
    return sweep ? SweepMode::Sweep : merge ? SweepMode::Merge : SweepMode::None;
}

const OptionSpec* GivenTwice(const GivenOptions& given) {
    for (const OptionSpec& o : kOptions) {
        // Only options that take a value count; a switch given twice is just set again and adds no
        // value.
        if (o.ValueName && given.Count(o.Id) > 1) return &o;
    }
    return nullptr;
}

// The checks run in a fixed order: mode conflicts first, then positional arguments, then repeated
// values, and the first failure throws.
SweepMode CheckGiven(const GivenOptions& given) {
    const SweepMode mode = ModeOf(given);
    if (!given.Positional.empty() && mode != SweepMode::Merge) {
        throw CommandLineError("Unerwartetes Argument: " + given.Positional.front());
    }
    // An option that takes one value takes it once: of two, neither is
    // surely the one meant.
    if (const OptionSpec* twice = GivenTwice(given)) {
        throw CommandLineError(std::string("Die Option --") + twice->Name +
                               " ist mehrfach angegeben; sie nimmt nur einen Wert.");
    }
    return mode;
}

bool ReadInteger(std::string_view text, long long& value) {
    // Treats space and the ASCII controls tab through carriage return as white space.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Fails on an empty string and on a lone sign; `value` is written only on success.
    if (text.empty()) return false;
    // The magnitude in unsigned arithmetic: up to 2^63 for the negative end.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(LLONG_MAX);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checks that magnitude·10 + digit stays within the limit before computing it. Example:
        // "9223372036854775808" fails at its last digit, because 922337203685477580 > (2^63 − 1 −
        // 8) / 10 = 922337203685477579. With a leading "-", the limit 2^63 lets it through.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negates in unsigned arithmetic: for 2^63, 0 − magnitude is 2^63 again, and converting that
    // to long long gives LLONG_MIN.
    value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

// Starts from a preset, either kDefaultLaunch or the one named, and lets --speed, --jupiter and
// --no-jupiter override its values. The speed text is copied unread.
RunOptions ReadRunOptions(const GivenOptions& given, char systemSeparator) {
    RunOptions options;
    const LaunchPreset* preset = &kDefaultLaunch;
    if (given.IsSet(Option::Preset)) {
        const std::string& text = given.Value(Option::Preset);
        long long index = 0;
        // The accepted range comes from kLaunchPresets.size(), counted from 1.
        if (!ReadInteger(text, index) || index < 1 || index > static_cast<long long>(kLaunchPresets.size())) {
            throw CommandLineError("Ungültiges Startszenario '" + text + "': erlaubt sind 1 bis 5.");
        }
        preset = &kLaunchPresets[static_cast<std::size_t>(index - 1)];
    }
    options.SpeedText = preset->SpeedText;
    options.JupiterOn = preset->JupiterOn;
    if (given.IsSet(Option::Speed)) options.SpeedText = given.Value(Option::Speed);
    // Both switches together are refused, not resolved by their order on the line.
    if (given.IsSet(Option::Jupiter) && given.IsSet(Option::NoJupiter)) {
        throw CommandLineError("--jupiter und --no-jupiter schließen einander aus.");
    }
    if (given.IsSet(Option::Jupiter)) options.JupiterOn = true;
    if (given.IsSet(Option::NoJupiter)) options.JupiterOn = false;
    options.DecimalSeparator = systemSeparator;
    if (given.IsSet(Option::DecimalSeparator)) {
        const std::string& separator = given.Value(Option::DecimalSeparator);
        if (separator != "," && separator != ".") {
            throw CommandLineError("Ungültiges Dezimaltrennzeichen '" + separator +
                                   "': erlaubt sind \",\" und \".\".");
        }
        // Safe to take front(): only "," and "." get this far.
        options.DecimalSeparator = separator.front();
    }
    // Without --max-steps, options.MaxSteps keeps whatever RunOptions starts with. Zero is
    // accepted, and negatives are refused.
    if (given.IsSet(Option::MaxSteps)) {
        const std::string& text = given.Value(Option::MaxSteps);
        long long steps = 0;
        if (!ReadInteger(text, steps) || steps < 0) {
            throw CommandLineError("Ungültige Schrittzahl '" + text + "': erwartet wird eine ganze Zahl ab 0.");
        }
        options.MaxSteps = steps;
    }
    return options;
}

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a byte
// that starts none): a short option is one character, as Qt counts them.
std::size_t SequenceLength(unsigned char lead) {
    // Lead bytes 0xf0–0xf7 start four bytes and 0xe0–0xef three. 0xf8 and above, continuation
    // bytes and ASCII count as one byte each.
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& o : kOptions) {
        if (name == o.Name) return &o;
    }
    return nullptr;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    std::vector<std::string> unknown;
    std::string error;  // the last one counts, as in Qt's parser
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-", any argument not starting with a dash, and everything after "--" are
        // positional arguments.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.Given.Positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" is split at the first '='. For short options the part before it still
        // lists each letter, so "-hv=1" sets both flags and then records an error.
        const std::size_t assign = argument.find('=');
        const bool hasValue = assign != std::string::npos;
        const std::string typed = argument.substr(0, assign);  // "--name" or "-abc"
        const auto unexpectedValue = [&] { error = "Wert unerwartet nach '" + typed + "'."; };
        if (argument[1] != '-') {
            // Short options, one character each: only -h and -v exist.
            for (std::size_t at = 1; at < typed.size();) {
                // Clamped to what is left, so a sequence cut off at the end of the argument does
                // not run past it.
                const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(typed[at])),
                                                    typed.size() - at);
                const std::string name = typed.substr(at, length);
                at += length;
                if (name == "h") parsed.Help = true;
                else if (name == "v") parsed.Version = true;
                else unknown.push_back(name);
            }
            if (hasValue) unexpectedValue();
            continue;
        }
        const std::string name = typed.substr(2);
        // --help and --version are not in the table and are handled here like -h and -v.
        if (name == "help" || name == "version") {
            (name == "help" ? parsed.Help : parsed.Version) = true;
            if (hasValue) unexpectedValue();
            continue;
        }
        const OptionSpec* option = FindOption(name);
        if (option == nullptr) {
            unknown.push_back(name);
        } else if (option->ValueName == nullptr) {
            // A switch written with "=value" records an error and is not set.
            if (hasValue) unexpectedValue();
            else parsed.Given.Set(option->Id);
        } else if (hasValue) {
            parsed.Given.Add(option->Id, argument.substr(assign + 1));
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument even if it starts with a dash, so "--speed -5" gives "-5".
            parsed.Given.Add(option->Id, arguments[++i]);
        } else {
            // Only the last option on the line can lack its value. As with every recorded error, a
            // later one replaces it.
            error = "Nach '" + argument + "' fehlt der Wert.";
        }
    }
    // An unknown option wins over every other error, and the first unknown one is the one named.
    if (!unknown.empty()) throw CommandLineError("Unbekannte Option: " + unknown.front());
    if (!error.empty()) throw CommandLineError("Ungültige Befehlszeile: " + error);
    return parsed;
}

}  // namespace raumsonde
