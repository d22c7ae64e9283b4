// The runner's option table: which mode a command line asks for, which
// option it names when one does not belong, the given-once rule, the values
// of a single run, and the Qt-free parser of the runner for node against
// Qt's, which the desktop runner uses.
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "argument_bytes.h"
#include "command_line.h"
#include "options.h"
#include "qt_german.h"

namespace raumsonde {
namespace {

// The runner's parser after reading `args`.
struct Parsed {
    // Registers the runner's options on a fresh parser and puts a program name first, since
    // QCommandLineParser takes the first list entry as the program and skips it. A failed parse is
    // only recorded, so `given` is still filled from what the parser holds.
    explicit Parsed(const std::vector<const char*>& args) {
        AddOptions(parser);
        QStringList list = {QStringLiteral("raumsonde-sim")};
        for (const char* a : args) list << QString::fromUtf8(a);
        EXPECT_TRUE(parser.parse(list)) << parser.errorText().toStdString();
        // GivenFrom turns the parser's state into the GivenOptions that CheckGiven and
        // ReadRunOptions read.
        given = GivenFrom(parser);
    }
    QCommandLineParser parser;
    GivenOptions given;
};

// Each row is either accepted with its mode or makes CheckGiven throw a CommandLineError with
// exactly that message. The rows fix which conflict wins: the one with --output and --plot both
// given twice expects the --output message. The last row shows that a flag such as --jupiter may
// repeat.
TEST(Options, ModeAndTheForeignOptionNamed) {
    struct Case {
        std::vector<const char*> args;
        SweepMode mode;     // when accepted
        const char* error;  // or the message
    };
    const Case cases[] = {
        {{"--preset", "2", "--max-steps", "5"}, SweepMode::None, nullptr},
        {{"--sweep", "1:2:1", "--jupiter", "--max-steps", "5", "--plot", "p.png"}, SweepMode::Sweep, nullptr},
        {{"--merge", "--plot", "p.png", "--output", "o.csv", "a.csv"}, SweepMode::Merge, nullptr},
        {{"--sweep", "1:2:1", "--merge", "a.csv"}, SweepMode::None, "--sweep und --merge schließen einander aus."},
        {{"--sweep", "1:2:1", "--speed", "5"}, SweepMode::None, "--speed gilt nicht mit --sweep."},
        {{"--jobs", "2"}, SweepMode::None, "--jobs gilt nicht ohne --sweep."},
        {{"--plot", "p.png"}, SweepMode::None, "--plot gilt nicht ohne --sweep."},
        // Of several foreign options, one of a single mode is named first,
        // whatever the order on the command line or in --help.
        {{"--merge", "--max-steps", "5", "--orbit-png", "x.png", "a.csv"}, SweepMode::None,
         "--orbit-png gilt nicht mit --merge."},
        {{"--merge", "--jupiter", "--resume", "j", "a.csv"}, SweepMode::None, "--resume gilt nicht mit --merge."},
        {{"--merge"}, SweepMode::None, "--merge braucht mindestens eine Datei."},
        // Then arguments, then an option given twice.
        {{"--preset", "2", "extra"}, SweepMode::None, "Unerwartetes Argument: extra"},
        {{"--output", "a", "--plot", "p", "--plot", "q", "--output", "b", "--sweep", "1:2:1"}, SweepMode::None,
         "Die Option --output ist mehrfach angegeben; sie nimmt nur einen Wert."},
        {{"--jupiter", "--jupiter", "--max-steps", "1"}, SweepMode::None, nullptr},
    };
    for (const Case& c : cases) {
        // Labels a row by its first and last argument, so {"--merge", ..., "a.csv"} reads "--merge
        // a.csv"; an empty row gets an empty label.
        const std::string row = c.args.empty() ? "" : c.args.front() + std::string(" ") + c.args.back();
        const Parsed parsed(c.args);
        try {
            const SweepMode mode = CheckGiven(parsed.given);
            // Catches a row that expects a message but was accepted.
            EXPECT_EQ(c.error, nullptr) << row;
            EXPECT_EQ(mode, c.mode) << row;
        } catch (const CommandLineError& e) {
            // ASSERT stops the test here, so a throw in a row that expects none is reported and
            // EXPECT_STREQ never compares against a null pointer.
            ASSERT_NE(c.error, nullptr) << row << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error) << row;
        }
    }
}

// ReadRunOptions fills a run's values from what was given. The rows show that --speed replaces the
// preset's speed text verbatim ("1,5e4" stays "1,5e4") and that the preset number is accepted with
// surrounding whitespace. Step counts from 0 up to 9223372036854775807 are accepted, including
// "+0010" and "-0"; "-1", one past the largest value, and "1e3" are refused.
TEST(Options, ValuesOfASingleRun) {
    struct Case {
        std::vector<const char*> args;
        const char* speed;  // when accepted
        bool jupiter;
        char separator;
        // -1 in the rows that give no --max-steps.
        long long maxSteps;
        const char* error;  // or the message
    };
    const Case cases[] = {
        {{}, "16260", true, ';', -1, nullptr},
        {{"--preset", " 3\t", "--decimal-separator", ","}, "16132", false, ',', -1, nullptr},
        {{"--preset", "2", "--jupiter", "--speed", "1,5e4"}, "1,5e4", true, ';', -1, nullptr},
        {{"--max-steps", "+0010"}, "16260", true, ';', 10, nullptr},
        {{"--max-steps", "-0"}, "16260", true, ';', 0, nullptr},
        {{"--max-steps", "9223372036854775807"}, "16260", true, ';', 9223372036854775807LL, nullptr},
        {{"--preset", "6"}, nullptr, false, 0, 0, "Ungültiges Startszenario '6': erlaubt sind 1 bis 5."},
        {{"--preset", "1.0"}, nullptr, false, 0, 0, "Ungültiges Startszenario '1.0': erlaubt sind 1 bis 5."},
        {{"--jupiter", "--no-jupiter"}, nullptr, false, 0, 0, "--jupiter und --no-jupiter schließen einander aus."},
        {{"--decimal-separator", ";"}, nullptr, false, 0, 0,
         "Ungültiges Dezimaltrennzeichen ';': erlaubt sind \",\" und \".\"."},
        {{"--max-steps", "-1"}, nullptr, false, 0, 0, "Ungültige Schrittzahl '-1': erwartet wird eine ganze Zahl ab 0."},
        {{"--max-steps", "9223372036854775808"}, nullptr, false, 0, 0,
         "Ungültige Schrittzahl '9223372036854775808': erwartet wird eine ganze Zahl ab 0."},
        {{"--max-steps", "1e3"}, nullptr, false, 0, 0,
         "Ungültige Schrittzahl '1e3': erwartet wird eine ganze Zahl ab 0."},
    };
    for (const Case& c : cases) {
        const std::string row = c.args.empty() ? "(none)" : c.args.front() + std::string(" ") + c.args.back();
        const Parsed parsed(c.args);
        try {
            // The ';' is the separator used when --decimal-separator is absent, as the first row
            // shows.
            const RunOptions options = ReadRunOptions(parsed.given, ';');
            // Ends the test when a row that expects a message was accepted, before its placeholder
            // fields are compared.
            ASSERT_EQ(c.error, nullptr) << row;
            EXPECT_EQ(options.SpeedText, c.speed) << row;
            EXPECT_EQ(options.JupiterOn, c.jupiter) << row;
            EXPECT_EQ(options.DecimalSeparator, c.separator) << row;
            EXPECT_EQ(options.MaxSteps, c.maxSteps) << row;
        } catch (const CommandLineError& e) {
            ASSERT_NE(c.error, nullptr) << row << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error) << row;
        }
    }
}

// Whole numbers are read as Qt's toLongLong reads them, which the desktop
// runner used before the reading moved here.
TEST(Options, WholeNumbersReadLikeQt) {
    // Whitespace around the number, signs, leading zeros, both 64-bit limits and one past each,
    // empty and sign-only text, inner spaces, hex, exponents, separators, and characters outside
    // ASCII.
    for (const char* text : {"0", "5", " 5 ", "\t+5\n", "-0", "007", "-9223372036854775808", "9223372036854775807",
                             "9223372036854775808", "-9223372036854775809", "", " ", "+", "-", "5 5", "0x10", "1e3",
                             "1.0", "1,000", "\u00a05", "\u30005", "\u0663", "++5", "+-5", "- 5"}) {
        bool qtOk = false;
        const qlonglong qtValue = QString::fromUtf8(text).toLongLong(&qtOk);
        long long value = 0;
        const bool ok = ReadInteger(text, value);
        EXPECT_EQ(ok, qtOk) << "'" << text << "'";
        // Only acceptance is compared for every input; values are compared only where both readers
        // accept.
        if (ok && qtOk) {
            EXPECT_EQ(value, qtValue) << "'" << text << "'";
        }
    }
}

// What the desktop runner's Qt parser makes of `args`: the message it
// fails with, as raumsonde-sim words it, or what it found.
struct QtOutcome {
    std::string error;
    GivenOptions given;
    bool help = false, version = false;
};
// Turns each byte argument into text with ArgumentText, so bytes that are not UTF-8 survive. A
// failure becomes a message worded like the runner's: the first unknown option if there is one,
// otherwise Qt's own error text. ArgumentBytes turns both back into bytes for comparison with the
// node parser's std::string messages.
QtOutcome ParseWithQt(const std::vector<std::string>& args) {
    QCommandLineParser parser;
    AddOptions(parser);
    QStringList list = {QStringLiteral("raumsonde-sim")};
    for (const std::string& a : args) list << ArgumentText(a);
    QtOutcome outcome;
    if (!parser.parse(list)) {
        outcome.error = !parser.unknownOptionNames().isEmpty()
                            ? "Unbekannte Option: " + ArgumentBytes(parser.unknownOptionNames().first())
                            : "Ungültige Befehlszeile: " + ArgumentBytes(parser.errorText());
        return outcome;
    }
    outcome.given = GivenFrom(parser);
    outcome.help = parser.isSet(QStringLiteral("help"));
    outcome.version = parser.isSet(QStringLiteral("version"));
    return outcome;
}

// Qt's parser runs first, so its outcome is there for both branches. If ParseArguments accepts, Qt
// must also have accepted, with equal options and equal help and version flags. If it throws, its
// message must equal Qt's, and an empty qt.error then fails the comparison.
TEST(Options, TheParserForNodeFollowsQtsRules) {
    // Qt's own messages in German, as the desktop runner loads them.
    static int argc = 1;
    static char name[] = "options_tests";
    static char* argv[] = {name, nullptr};
    static const auto app = std::make_unique<QCoreApplication>(argc, argv);
    // Without the translations Qt's messages would stay English and every error row would differ.
    ASSERT_TRUE(LoadGermanQtTexts(*app)) << "qt6-translations-l10n is missing";

    // The rows cover values after '=', values that look like options, "--" ending the options,
    // stray arguments, unknown and case-differing names, malformed dashes, single-dash clusters
    // mixing -h and -v with unknown letters, flags given an '=' value, and a value with a byte
    // that is not UTF-8.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--preset", "2", "--max-steps=5", "--jupiter", "--output", "a b.csv"},
        {"--speed", "--max-steps", "0"},  // a value is the next argument, whatever it looks like
        {"--speed=", "--decimal-separator=,="},
        {"--speed", "1", "--speed", "2", "--no-jupiter", "--no-jupiter"},
        {"--sweep", "1:2:1", "--merge", "a.csv", "--", "--preset", "-", "-x"},
        {"extra", "--preset", "1", "more"},
        {"-", "--max-steps", "-5"},
        {"--foo"},
        {"--foo=bar", "--preset"},
        {"--preset", "1", "--Preset", "2"},
        {"---x"},
        {"--=x"},
        {"-x"},
        {"-hx"},
        {"-hv"},
        {"-vh", "--speed", "1"},
        {"-\u00e4"},
        {"--help"},
        {"--version", "--max-steps", "1"},
        {"--speed"},
        {"--jupiter=1"},
        {"--jupiter=1", "--no-jupiter="},
        {"--jupiter=1", "--speed"},
        {"--speed", "1", "--jupiter="},
        {"--help=1"},
        {"-h=1", "--jupiter=2"},
        {"-hv=2"},
        {"--jupiter=1", "--foo"},
        {"--output", "lauf\xff.csv"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string row;
        for (const std::string& a : args) row += " " + a;
        const QtOutcome qt = ParseWithQt(args);
        try {
            const ParsedArguments parsed = ParseArguments(args);
            EXPECT_EQ(qt.error, "") << row;
            EXPECT_TRUE(parsed.Given == qt.given) << row;
            EXPECT_EQ(parsed.Help, qt.help) << row;
            EXPECT_EQ(parsed.Version, qt.version) << row;
        } catch (const CommandLineError& e) {
            EXPECT_EQ(e.what(), qt.error) << row;
        }
    }
}

// AsksForPicture looks at the raw argv. Both the separate and the '=' form count, nothing after
// "--" counts, and a name that only begins with --plot does not count.
TEST(Options, PicturesAreAskedForByTheirOptionsOnly) {
    struct Case {
        std::vector<const char*> args;
        bool picture;
    };
    const Case cases[] = {
        {{"--orbit-png", "o.png"}, true},
        {{"--velocity-png=v.png"}, true},
        {{"--plot", "p.png"}, true},
        {{"--", "--plot"}, false},
        {{"--plotter"}, false},
        {{"--output", "o.csv"}, false},
    };
    for (const Case& c : cases) {
        // Built in the shape of main's argv, program name at index 0, so the literals are passed
        // as char*.
        std::vector<char*> argv = {const_cast<char*>("raumsonde-sim")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        // Each row has at least one argument, so back() is valid for the label.
        EXPECT_EQ(AsksForPicture(static_cast<int>(argv.size()), argv.data()), c.picture) << c.args.back();
    }
}

}  // namespace
}  // namespace raumsonde
