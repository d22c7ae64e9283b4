#include "options.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "sweep_grid.h"

namespace raumsonde {

const std::array<OptionSpec, 17> kOptions = {{
    {Option::Preset, "preset", "N", "Startszenario 1 bis 5 (Geschwindigkeit und Jupiter-Schalter), Vorgabe 1.",
     kSingle, false},
    {Option::Speed, "speed", "TEXT", "Startgeschwindigkeit in m/s, gelesen wie das Eingabefeld.", kSingle, false},
    {Option::Jupiter, "jupiter", nullptr, "Jupiter wirksam.", kSingle | kSweep, false},
    {Option::NoJupiter, "no-jupiter", nullptr, "Jupiter nicht wirksam.", kSingle | kSweep, false},
    {Option::DecimalSeparator, "decimal-separator", "ZEICHEN",
     "Dezimaltrennzeichen \",\" oder \".\"; Vorgabe: aus den Spracheinstellungen.", kAllModes, false},
    {Option::MaxSteps, "max-steps", "N", "Nach N Schritten anhalten.", kSingle | kSweep, false},
    {Option::Output, "output", "DATEI", "CSV in diese Datei statt auf die Standardausgabe.", kAllModes, false},
    {Option::OrbitPng, "orbit-png", "DATEI",
     "Bahnkarte am Ende des Laufs als PNG in diese Datei (Spur und Bahnnamen, ohne Planetenmarken).", kSingle, true},
    {Option::VelocityPng, "velocity-png", "DATEI", "Geschwindigkeitskurven am Ende des Laufs als PNG in diese Datei.",
     kSingle, true},
    {Option::Sweep, "sweep", "VON:BIS:SCHRITT",
     "Sweep: je ein Lauf für VON, VON+SCHRITT, ... bis BIS (m/s, gelesen wie das Eingabefeld);"
     " eine CSV-Zeile je Start, nach Geschwindigkeit geordnet.",
     kSweep, false},
    {Option::Both, "both", nullptr,
     "Sweep: jede Geschwindigkeit mit und ohne Jupiter (Vorgabe, wenn weder --jupiter noch"
     " --no-jupiter gegeben ist).",
     kSweep, false},
    {Option::Until, "until", "autopause|horizon",
     "Sweep: ein Start endet beim Überschreiten der Plutobahn (autopause, Vorgabe) oder nach"
     " 100 Jahren (horizon).",
     kSweep, false},
    {Option::Jobs, "jobs", "N", "Sweep: so viele Starts gleichzeitig (Vorgabe: alle Prozessoren).", kSweep, false},
    {Option::Shard, "shard", "K/N",
     "Sweep: nur jeden N-ten Start, beginnend mit dem K-ten (K von 1 bis N), für mehrere"
     " Rechner; --merge fügt die Teile zusammen.",
     kSweep, false},
    {Option::Resume, "resume", "DATEI",
     "Sweep: fertige Starts laufend in DATEI festhalten; ein erneuter Aufruf mit derselben"
     " DATEI überspringt sie.",
     kSweep, false},
    {Option::Merge, "merge", nullptr,
     "Die als Argumente genannten Sweep-Dateien (etwa die Teile von --shard) zu einer"
     " zusammenfügen, nach Geschwindigkeit geordnet.",
     kMerge, false},
    {Option::Plot, "plot", "DATEI",
     "Sweep oder --merge: Flugzeit bis zur Plutobahn über der Startgeschwindigkeit als PNG.", kSweep | kMerge, true},
}};

const OptionSpec& Spec(Option option) {
    return *std::find_if(kOptions.begin(), kOptions.end(), [option](const OptionSpec& o) { return o.Id == option; });
}

QString NameOf(Option option) { return QString::fromLatin1(Spec(option).Name); }

void AddOptions(QCommandLineParser& parser) {
    for (const OptionSpec& o : kOptions) {
        QCommandLineOption option(QString::fromLatin1(o.Name), QString::fromUtf8(o.Description));
        if (o.ValueName) option.setValueName(QString::fromLatin1(o.ValueName));
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("DATEI"),
                                 QStringLiteral("Mit --merge: die zusammenzufügenden Dateien."),
                                 QStringLiteral("[DATEI...]"));
}

bool AsksForPicture(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        for (const OptionSpec& o : kOptions) {
            if (!o.Picture) continue;
            const std::string_view name = o.Name;
            if (arg.starts_with("--") && arg.substr(2).starts_with(name) &&
                (arg.size() == name.size() + 2 || arg[name.size() + 2] == '=')) {
                return true;
            }
        }
    }
    return false;
}

SweepMode ModeOf(const QCommandLineParser& parser) {
    const bool sweep = parser.isSet(NameOf(Option::Sweep)), merge = parser.isSet(NameOf(Option::Merge));
    if (sweep && merge) throw SweepError("--sweep und --merge schließen einander aus.");
    const unsigned mode = sweep ? kSweep : merge ? kMerge : kSingle;
    // Of the options that do not belong here, those of a single mode are
    // named first: they show best which mode was meant.
    std::vector<const OptionSpec*> foreign;
    for (const OptionSpec& o : kOptions) {
        if ((o.Modes & mode) == 0) foreign.push_back(&o);
    }
    std::stable_sort(foreign.begin(), foreign.end(), [](const OptionSpec* a, const OptionSpec* b) {
        return std::popcount(a->Modes) < std::popcount(b->Modes);
    });
    const char* where = sweep ? "mit --sweep" : merge ? "mit --merge" : "ohne --sweep";
    for (const OptionSpec* o : foreign) {
        if (parser.isSet(QString::fromLatin1(o->Name))) {
            throw SweepError(std::string("--") + o->Name + " gilt nicht " + where + ".");
        }
    }
    if (merge && parser.positionalArguments().isEmpty()) throw SweepError("--merge braucht mindestens eine Datei.");
    return sweep ? SweepMode::Sweep : merge ? SweepMode::Merge : SweepMode::None;
}

QString GivenTwice(const QCommandLineParser& parser) {
    for (const OptionSpec& o : kOptions) {
        if (o.ValueName && parser.values(QString::fromLatin1(o.Name)).size() > 1) return QString::fromLatin1(o.Name);
    }
    return {};
}

}  // namespace raumsonde
