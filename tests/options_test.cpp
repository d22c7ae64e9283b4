// The runner's option table: which mode a command line asks for, which
// option it names when one does not belong, and the given-once rule.
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QStringList>

#include <string>
#include <vector>

#include "options.h"
#include "sweep_grid.h"

namespace raumsonde {
namespace {

// The runner's parser after reading `args`.
struct Parsed {
    explicit Parsed(const std::vector<const char*>& args) {
        AddOptions(parser);
        QStringList list = {QStringLiteral("raumsonde-sim")};
        for (const char* a : args) list << QString::fromUtf8(a);
        EXPECT_TRUE(parser.parse(list)) << parser.errorText().toStdString();
    }
    QCommandLineParser parser;
};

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
    };
    for (const Case& c : cases) {
        const std::string row = c.args.empty() ? "" : c.args.front() + std::string(" ") + c.args.back();
        const Parsed parsed(c.args);
        try {
            const SweepMode mode = ModeOf(parsed.parser);
            EXPECT_EQ(c.error, nullptr) << row;
            EXPECT_EQ(mode, c.mode) << row;
        } catch (const SweepError& e) {
            ASSERT_NE(c.error, nullptr) << row << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error) << row;
        }
    }
}

TEST(Options, AnOptionWithAValueIsGivenOnce) {
    EXPECT_EQ(GivenTwice(Parsed({"--jupiter", "--jupiter", "--output", "a"}).parser), QString());
    EXPECT_EQ(GivenTwice(Parsed({"--output", "a", "--plot", "p", "--plot", "q", "--output", "b"}).parser),
              QStringLiteral("output"));
}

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
        std::vector<char*> argv = {const_cast<char*>("raumsonde-sim")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(AsksForPicture(static_cast<int>(argv.size()), argv.data()), c.picture) << c.args.back();
    }
}

}  // namespace
}  // namespace raumsonde
