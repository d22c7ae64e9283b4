// The parts of a sweep that need no run: its speeds, its lines, shards,
// the merge and the journal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "sweep.h"
#include "sweep_grid.h"
#include "sweep_file.h"
#include "sweep_journal.h"
#include "sweep_merge.h"
#include "extended_values.h"
#include "version.h"

namespace raumsonde {
namespace {

// SweepSpeeds takes a VON:BIS:SCHRITT range and the decimal separator, and returns each speed as a
// decimal text. Each case pins the exact strings, so the grid counts decimal steps from the start
// and never adds the step in binary. For example, 13000:13099:25 stops at 13075 because 13100 lies
// above the end. Signs, spaces, exponents and trailing zeros are accepted in the input, and the
// output drops the trailing zeros, so 13000,50 comes back as 13000,5.
TEST(SweepSpeeds, ExactDecimalGrid) {
    struct Case {
        const char* range;
        char separator;
        std::vector<std::string> speeds;
    };
    const Case cases[] = {
        {"13000:13100:25", ',', {"13000", "13025", "13050", "13075", "13100"}},
        {"13000:13099:25", ',', {"13000", "13025", "13050", "13075"}},  // TO off the grid: the last below it
        {"16260:16260:1", '.', {"16260"}},
        // 0,1 added thirty times in binary would drift; the grid does not.
        {"0:0,3:0,1", ',', {"0", "0,1", "0,2", "0,3"}},
        {"-0,5:0,5:0,25", ',', {"-0,5", "-0,25", "0", "0,25", "0,5"}},
        {"1,3e4:1,31e4:5e1", ',', {"13000", "13050", "13100"}},
        {" +13000 :13000,50:0,25", ',', {"13000", "13000,25", "13000,5"}},
        {"13000.5:13001.5:0.5", '.', {"13000.5", "13001", "13001.5"}},
        {",5:1:,5", ',', {"0,5", "1"}},
    };
    // Each case's separator is used for reading and for writing, so "1,3e4" with ',' reads as
    // 13000 and prints with no decimal part.
    for (const Case& c : cases) {
        EXPECT_EQ(SweepSpeeds(c.range, c.separator), c.speeds) << c.range;
    }
}

// Every bad range throws SweepError with a German reason. Only a substring of the message is
// checked, so the message may carry more text around the reason.
TEST(SweepSpeeds, RefusedRangesSayWhy) {
    struct Case {
        const char* range;
        const char* message;
    };
    // The refusals cover a wrong count of fields, a step of zero or below, an end below the start,
    // a number that does not parse with the given separator (the '.' case), more than 100000
    // speeds, more than 18 significant digits, and bounds and step too many decimal places apart.
    const Case cases[] = {
        {"13000:14000", "erwartet wird VON:BIS:SCHRITT"},
        {"13000:14000:25:1", "erwartet wird VON:BIS:SCHRITT"},
        {"13000:14000:0", "der Schritt muss größer als 0 sein"},
        {"13000:14000:-25", "der Schritt muss größer als 0 sein"},
        {"14000:13000:25", "das Ende liegt unter dem Anfang"},
        {"13000.5:14000:25", "'13000.5' ist kein gültiger Gleitkommawert"},  // "," is the separator here
        {"13000:abc:25", "'abc' ist kein gültiger Gleitkommawert"},
        {"13000:14000:", "'' ist kein gültiger Gleitkommawert"},
        {"0:1:0,00001", "mehr als 100000 Geschwindigkeiten"},
        {"0,1234567890123456789:1:1", "mehr als 18 gültige Ziffern"},
        {"1e30:2e30:1e-30", "zu viele Stellen auseinander"},
    };
    // An accepted range falls through to ADD_FAILURE. An exception of any other type escapes the
    // loop and fails the test.
    for (const Case& c : cases) {
        try {
            SweepSpeeds(c.range, ',');
            ADD_FAILURE() << c.range << " was accepted";
        } catch (const SweepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.range << ": " << e.what();
        }
    }
}

// Shared settings for three speeds half a metre per second apart, with ',' as the separator. With
// the default Jupiter choice they give six launches, and the messages below show the default step
// limit as max_steps=-1.
SweepSettings ThreeSpeeds() {
    SweepSettings settings;
    settings.Speeds = {"13000", "13000,5", "13001"};
    settings.Step = "0,5";
    settings.DecimalSeparator = ',';
    return settings;
}

// AllLaunches orders launches by speed, and within a speed Jupiter on comes before Jupiter off.
TEST(SweepLaunches, SpeedOrderJupiterFirstAndShards) {
    SweepSettings settings = ThreeSpeeds();
    std::vector<std::string> names;
    for (const Launch& l : AllLaunches(settings)) names.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    EXPECT_EQ(names, (std::vector<std::string>{"13000+", "13000-", "13000,5+", "13000,5-", "13001+", "13001-"}));
    // With Jupiter off, only the three launches without Jupiter remain.
    settings.Jupiter = JupiterChoice::Off;
    EXPECT_EQ(AllLaunches(settings).size(), 3u);
    EXPECT_FALSE(AllLaunches(settings)[0].JupiterOn);

    // Shards K/N take every N-th launch from the K-th; together all of them once.
    settings.Jupiter = JupiterChoice::Both;
    // Four shards over six launches: shards 1 and 2 get two launches each, shards 3 and 4 one
    // each.
    settings.ShardCount = 4;
    std::vector<std::string> sharded;
    // Each shard's launches are gathered into one list. Compared after sorting, a launch in two
    // shards or in none changes the list.
    for (int k = 1; k <= 4; ++k) {
        settings.Shard = k;
        for (const Launch& l : ShardLaunches(settings)) sharded.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    }
    // Sorting drops the order, so only which launches appear and how often is compared.
    std::sort(sharded.begin(), sharded.end());
    std::sort(names.begin(), names.end());
    settings.Jupiter = JupiterChoice::Both;
    std::vector<std::string> all;
    for (const Launch& l : AllLaunches(settings)) all.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sharded, all);
    settings.Shard = 2;
    // Shard 2 of 4 takes launches 2 and 6 of the six: 13000 and 13001, both without Jupiter.
    ASSERT_EQ(ShardLaunches(settings).size(), 2u);
    EXPECT_EQ(ShardLaunches(settings)[1].SpeedText, "13001");  // launches 2 and 6
}

// A line has ten fields. In order: the speed, the Jupiter flag, the steps, the auto-pause time in
// seconds and in years, two fields of the closest approach, the end speed, the end distance from
// the Sun, and the inside-Jupiter flag.
TEST(SweepLine, FieldsQuotedEmptyWhereNothingHappened) {
    RunSummary summary;
    summary.Steps = 12000;
    summary.EndSpeed = X(42643.5L);
    summary.EndSunDistance = X(1.5e11L);
    // No auto-pause, no step: four empty fields.
    summary.Closest = JupiterApproach{};
    // A speed holding the separator is quoted so its comma is not read as a field break. With no
    // auto-pause and no closest approach, the four fields between steps and end speed stay empty.
    EXPECT_EQ(SweepLine({"13000,5", false}, summary), "\"13000,5\",0,12000,,,,,42643.5,150000000000,0");
    // 31557600 s × 2.5 = 78894000 s; the line prints both this and the 2.5 years.
    summary.AutoPauseStep = 10;
    summary.AutoPauseTime = X(31557600.0L) * X(2.5L);
    summary.Closest = {X(2.25e9L), X(64.0L)};
    const std::string line = SweepLine({"13000", true}, summary);
    EXPECT_EQ(line, "13000,1,12000,78894000,2.5,2250000000,64,42643.5,150000000000,0");
    // SweepFields splits a line and removes the quotes around the speed.
    const std::vector<std::string> fields = SweepFields("\"13000,5\",0,12000,,,,,42643.5,150000000000,0");
    EXPECT_EQ(fields[0], "13000,5");
    EXPECT_EQ(fields[3], "");
    // Too few fields, or a quote that never closes, throws SweepError instead of returning a short
    // list.
    EXPECT_THROW(SweepFields("13000,1,2"), SweepError);
    EXPECT_THROW(SweepFields("\"13000,1,2,,,,,,,"), SweepError);
}

// The model's Jupiter is a point; the column says which launches would have
// met the real planet, 71 492 km in radius.
TEST(SweepLine, InsideJupiterByTheClosestApproach) {
    // The limit is strict: only distances below 71492000 m count as inside. An infinite distance,
    // meaning no step was taken, counts as outside.
    struct Case {
        long double distance;
        char inside;
    };
    const Case cases[] = {
        {61927781.8990540845625L, '1'},  // 16200 m/s with Jupiter
        {71491999.999L, '1'},
        {71492000.0L, '0'},              // grazing the cloud tops is outside
        {441296134.8L, '0'},
        {std::numeric_limits<long double>::infinity(), '0'},  // no step taken
    };
    // The flag is the last character of the line and also field 9 after splitting.
    for (const Case& c : cases) {
        RunSummary summary;
        summary.Closest = {X(c.distance), X(64.0L)};
        const std::string line = SweepLine({"16200", true}, summary);
        EXPECT_EQ(line.back(), c.inside) << line;
        EXPECT_EQ(SweepFields(line)[9], std::string(1, c.inside));
    }
}

// A made-up summary per launch, different for each, so that a line in the
// wrong place shows.
RunSummary SummaryOf(const Launch& launch) {
    // Steps come from the hash of the speed text, modulo 100000, doubled, plus 1 with Jupiter. So
    // the two launches of one speed differ, and repeated calls in one process give the same lines.
    RunSummary summary;
    summary.Steps = static_cast<std::int32_t>(std::hash<std::string>{}(launch.SpeedText) % 100000) * 2 +
                    (launch.JupiterOn ? 1 : 0);
    summary.EndSpeed = X(42643.5L);
    summary.EndSunDistance = X(1.5e11L);
    return summary;
}

// The lines a shard would hold, in the order ShardLaunches gives its launches.
std::vector<std::string> LinesFor(const SweepSettings& settings) {
    std::vector<std::string> lines;
    for (const Launch& launch : ShardLaunches(settings)) lines.push_back(SweepLine(launch, SummaryOf(launch)));
    return lines;
}

// Takes the settings by value, so the caller's settings keep their shard.
SweepSettings ShardOf(SweepSettings settings, int k, int n) {
    settings.Shard = k;
    settings.ShardCount = n;
    return settings;
}

// Shard K of N of `settings` as its part file.
std::string Part(const SweepSettings& settings, int k, int n) {
    // PartFile wraps the lines as shown in the identity test below: the identity line, the CSV
    // header, the lines, and "#Ende launches=N".
    const SweepSettings shard = ShardOf(settings, k, n);
    return PartFile(shard, LinesFor(shard));
}

// std::getline drops each '\n', so a final line end adds no empty line.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Ends every line with '\n', so Joined(TextLines(t)) gives back any text t that ends in a line
// end.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

// Line `number` (from 1) of `text` changed by `change`.
std::string WithLine(const std::string& text, std::size_t number, const std::function<void(std::string&)>& change) {
    // at() throws std::out_of_range for a line past the end, instead of writing outside the
    // vector.
    std::vector<std::string> lines = TextLines(text);
    change(lines.at(number - 1));
    return Joined(lines);
}

// The three speeds with Jupiter off make three launches. Shard 2 of 4 then holds only launch 2,
// hence launches=1.
TEST(SweepFile, IdentityNamesEverythingThatShapesTheLines) {
    SweepSettings settings = ShardOf(ThreeSpeeds(), 2, 4);
    settings.MaxSteps = 60000;
    settings.UntilAutoPause = false;
    settings.Jupiter = JupiterChoice::Off;
    const std::string part = Part(settings, 2, 4);
    // The sweep range is rebuilt from the first and last speed and the step, and until=horizon
    // stands for UntilAutoPause false.
    EXPECT_EQ(TextLines(part).front(),
              "#raumsonde-sim Sweep-Teil format=1 version=" RAUMSONDE_VERSION " sweep=13000:13001:0,5 jupiter=off "
              "until=horizon max_steps=60000 decimal_separator=, shard=2/4 launches=1");
    EXPECT_EQ(TextLines(part)[1], kSweepCsvHeader);
    EXPECT_EQ(TextLines(part).back(), "#Ende launches=1");
    // The first argument is the name used in messages. Reading the file back must give the same
    // settings and lines it was written from.
    const SweepFileRead read = ReadSweepFile("'p'", part);
    EXPECT_EQ(read.Kind, SweepFileKind::Part);
    EXPECT_EQ(read.Settings.Speeds, settings.Speeds);
    EXPECT_EQ(read.Settings.MaxSteps, 60000);
    EXPECT_FALSE(read.Settings.UntilAutoPause);
    EXPECT_EQ(read.Settings.Jupiter, JupiterChoice::Off);
    EXPECT_EQ(read.Lines, LinesFor(settings));
}

// Every way a part can be wrong: the merge refuses it with a message that
// names the file and, where there is one, the line.
TEST(SweepMerge, RefusesDamagedPartsByKind) {
    const SweepSettings whole = ThreeSpeeds();  // six launches; shard 1/2 holds launches 1, 3, 5
    const std::string p1 = Part(whole, 1, 2), p2 = Part(whole, 2, 2);
    SweepSettings otherSteps = whole, otherRange = whole, otherSeparator = whole;
    otherSteps.MaxSteps = 600000;
    otherRange.Speeds = {"13000", "13000,5"};
    otherSeparator.DecimalSeparator = '.';
    otherSeparator.Speeds = {"13000", "13000.5", "13001"};
    otherSeparator.Step = "0.5";
    SweepSettings journalSettings = ShardOf(whole, 2, 2);
    // The first 25 characters are "#raumsonde-sim Sweep-Teil". Swapping them makes a journal
    // identity with otherwise the same settings.
    const std::string journalLine =
        "#raumsonde-sim Sweep-Journal" + IdentityLine(SweepFileKind::Part, journalSettings).substr(25);
    // Found with rfind, its position marks where the end line of a part begins.
    const std::string lastLineEnd = "\n#Ende";
    const std::vector<std::string> p2Lines = TextLines(p2);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    const Case cases[] = {
        {"one shard alone", {{"p1", p1}}, "Es fehlt Teil 2 von 2; zusammengefügt wird nur ein vollständiger Sweep."},
        {"several missing", {{"p3", Part(whole, 3, 6)}}, "Es fehlen die Teile 1, 2 und 4 bis 6 von 6;"},
        {"a shard twice", {{"p1", p1}, {"again", p1}, {"p2", p2}}, "'p1' und 'again' sind beide Teil 1 von 2."},
        {"another step limit",
         {{"p1", p1}, {"p2", Part(otherSteps, 2, 2)}},
         "'p2' gehört zu einem anderen Sweep als 'p1': dort max_steps=600000, hier max_steps=-1."},
        {"another range",
         {{"p1", p1}, {"p2", Part(otherRange, 2, 2)}},
         "dort sweep=13000:13000,5:0,5, hier sweep=13000:13001:0,5"},
        {"another separator",
         {{"p1", p1}, {"p2", Part(otherSeparator, 2, 2)}},
         "dort sweep=13000:13001:0.5, decimal_separator=., hier sweep=13000:13001:0,5, decimal_separator=,"},
        {"another split",
         {{"p1", p1}, {"p2", Part(whole, 2, 3)}},
         "'p2' ist Teil 2 von 3, 'p1' Teil 1 von 2: die Teile stammen aus verschiedenen Aufteilungen."},
        {"cut inside its last number",
         {{"p1", p1}, {"p2", p2.substr(0, p2.rfind(lastLineEnd) - 3)}},
         "'p2' ist unvollständig: Zeile 5 ist abgeschnitten."},
        {"cut after a whole line",
         {{"p1", p1}, {"p2", p2.substr(0, p2.rfind(lastLineEnd) + 1)}},
         "'p2' ist unvollständig: nach Zeile 5 fehlt die Schlusszeile."},
        {"cut after two lines",
         {{"p1", p1}, {"p2", Joined({p2Lines.begin(), p2Lines.begin() + 3})}},
         "'p2' ist unvollständig: nach Zeile 3 fehlt der Rest: 2 von 3 Starts und die Schlusszeile."},
        {"a digit changed",
         {{"p1", WithLine(p1, 4, [](std::string& l) { l[l.size() - 3] ^= 1; })}, {"p2", p2}},
         "'p1', Zeile 4 ist beschädigt: ihre Prüfsumme stimmt nicht."},
        {"NUL bytes",
         {{"p1", WithLine(p1, 3, [](std::string& l) { l.replace(20, 3, 3, '\0'); })}, {"p2", p2}},
         "'p1', Zeile 3 ist beschädigt: ihre Prüfsumme stimmt nicht."},
        {"two lines swapped",
         {{"p1", p1},
          {"p2", WithLine(WithLine(p2, 3, [&](std::string& l) { l = p2Lines[3]; }), 4,
                          [&](std::string& l) { l = p2Lines[2]; })}},
         "'p2', Zeile 3: hier steht der Start mit 13000,5 m/s ohne Jupiter, an diese Stelle gehört der Start mit "
         "13000 m/s ohne Jupiter."},
        {"the end line too early",
         {{"p1", p1}, {"p2", WithLine(p2, 5, [](std::string& l) { l = "#Ende launches=3"; })}},
         "'p2', Zeile 5: die Schlusszeile kommt nach 2 von 3 Starts."},
        {"something after the end",
         {{"p1", p1}, {"p2", p2 + "x\n"}},
         "'p2', Zeile 7: nach der Schlusszeile steht noch etwas."},
        {"a journal",
         {{"p1", p1}, {"j", journalLine + "\n"}},
         "'j' ist eine Fortsetzungsdatei (von --resume), kein fertiger Teil"},
        {"the final CSV",
         {{"sweep.csv", std::string(kSweepCsvHeader) + "\n13000,1,1,,,,,1,1,0\n"}},
         "'sweep.csv' ist schon eine fertige Sweep-CSV, weder ein Teil noch eine Fortsetzungsdatei."},
        {"a run's CSV",
         {{"run.csv", "step,time_s\n1,2\n"}},
         "'run.csv' ist weder ein Teil noch eine Fortsetzungsdatei eines Sweeps"},
        {"an empty file", {{"p1", ""}}, "'p1' ist leer"},
        {"a damaged identity",
         {{"p1", WithLine(p1, 1, [](std::string& l) { l += " extra=1"; })}},
         "'p1', Zeile 1: die Kennung des Sweeps ist beschädigt."},
        {"another format",
         {{"p1", WithLine(p1, 1, [](std::string& l) { l.replace(l.find("format=1"), 8, "format=2"); })}},
         "'p1' hat das Dateiformat '2'"},
    };
    // MergeSweepParts takes (name, text) pairs. Every case must throw, and only a substring of the
    // message is checked.
    for (const Case& c : cases) {
        try {
            MergeSweepParts(c.files);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SweepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Parts are passed from the last to the first, so the merge has to put the lines into launch order
// itself.
TEST(SweepMerge, PartsInAnyOrderGiveTheWholeSweepsLines) {
    const SweepSettings whole = ThreeSpeeds();
    const std::vector<std::string> expected = LinesFor(whole);
    // The merged settings carry the original speeds and a shard count of 1, whatever the split
    // was.
    for (const int n : {1, 2, 4, 7}) {  // 7: more parts than launches, one of them empty
        std::vector<std::pair<std::string, std::string>> files;
        for (int k = n; k >= 1; --k) files.emplace_back("p" + std::to_string(k), Part(whole, k, n));
        const MergedSweep merged = MergeSweepParts(files);
        EXPECT_EQ(merged.Lines, expected) << n << " parts";
        EXPECT_EQ(merged.Settings.Speeds, whole.Speeds);
        EXPECT_EQ(merged.Settings.ShardCount, 1);
    }
}

// Shard 2 of 3 holds launches 2 and 5. The journal has launch 5 in full and only the first 20
// characters of launch 2, with no line end.
TEST(SweepMerge, StatusCountsJournalsAndParts) {
    const SweepSettings whole = ThreeSpeeds();
    const SweepSettings second = ShardOf(whole, 2, 3);
    const std::string identity = IdentityLine(SweepFileKind::Journal, second);
    // Launches 2 and 5 belong to part 2; one is done, the other cut short.
    const std::string journal = identity + "\n" + ChecksummedLine(identity, LinesFor(second)[1]) + "\n" +
                                ChecksummedLine(identity, LinesFor(second)[0]).substr(0, 20);
    // The cut line is not counted as done, so the part has 1 of 2 done. The total is 2 from part 1
    // plus 1, giving 3 of 6, and part 3 is reported as having no file.
    EXPECT_EQ(SweepStatus({{"p1.csv", Part(whole, 1, 3)}, {"p2.journal", journal}}),
              "p1.csv: Teil 1 von 3, fertig (2 Starts).\n"
              "p2.journal: Teil 2 von 3, Fortsetzungsdatei: 1 von 2 Starts fertig.\n"
              "Zusammen: 3 von 6 Starts fertig, 1 von 3 Teilen vollständig; ohne Datei: Teil 3.\n");
}

// The engine runs launches side by side; whichever fails first in time, the
// failure reported is the first in file order, as one job would report it.
TEST(SweepEngine, ReportsTheFirstFailureInFileOrder) {
    // Two launches with Jupiter on: 13000 comes first in file order, 13000,5 second.
    SweepSettings settings = ThreeSpeeds();
    settings.Jupiter = JupiterChoice::On;
    settings.Speeds = {"13000", "13000,5"};
    std::mutex mutex;
    std::condition_variable changed;
    bool laterGone = false;
    // Runs when the thread of the later launch ends: after the engine has
    // done whatever it does about that launch's failure.
    struct AtThreadEnd {
        std::function<void()> Action;
        ~AtThreadEnd() {
            if (Action) Action();
        }
    };
    // The later launch fails at once. The earlier one waits until the later launch's thread has
    // ended, so its failure comes last in time.
    const LaunchRunner run = [&](const RunOptions& options) -> RunSummary {
        if (options.SpeedText == "13000,5") {
            // Being thread_local, its destructor runs at the exit of the thread that ran this
            // launch, not when the lambda returns.
            thread_local AtThreadEnd end;
            end.Action = [&] {
                const std::lock_guard lock(mutex);
                laterGone = true;
                changed.notify_all();
            };
            throw SimError(FailureKind::Overflow);
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return laterGone; });
        // If the engine had stopped the earlier launch, it would return an interrupted summary and
        // never throw ZeroDivide. The expected message would then be missing.
        if (options.Interrupt->load()) {
            RunSummary stopped;
            stopped.Interrupted = true;
            return stopped;
        }
        throw SimError(FailureKind::ZeroDivide);
    };
    const std::atomic<bool> stop{false};
    try {
        RunSweep(settings, 2, nullptr, stop, {}, run);
        ADD_FAILURE() << "the failures went unreported";
    } catch (const SweepError& e) {
        // The message names the launch by speed and Jupiter choice, followed by the SimError text.
        EXPECT_EQ(std::string(e.what()),
                  "Start mit 13000 m/s mit Jupiter: " + SimError(FailureKind::ZeroDivide).message());
    }
}

// A batch job's log counts launches; so the progress sees every count in
// turn, also when all launches finish while the calling thread is held up.
TEST(SweepEngine, ProgressSeesEveryCountInTurn) {
    // Six launches; every call of run only counts itself.
    const SweepSettings settings = ThreeSpeeds();  // six launches
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t started = 0;
    const LaunchRunner run = [&](const RunOptions&) {
        const std::lock_guard lock(mutex);
        ++started;
        changed.notify_all();
        return RunSummary{};
    };
    std::vector<std::size_t> counts;
    // The first progress call blocks until all six launches have started, so the counts still to
    // come are all already reached.
    const auto progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 6u);
        if (counts.empty()) {
            // Held up until every launch has run.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started == 6; });
        }
        // Repeated calls with the same count are merged. A count that is skipped or comes back out
        // of order still breaks the expected 0 to 6.
        if (counts.empty() || counts.back() != done) counts.push_back(done);
    };
    const std::atomic<bool> stop{false};
    RunSweep(settings, 2, nullptr, stop, progress, run);
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
}

// Each test uses a file in the temporary directory named after the process id, removed before and
// after, so every test starts without a journal.
class SweepJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() / ("journal-" + std::to_string(getpid()))).string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Written in binary, so NUL bytes and missing line ends reach the file exactly as given.
    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    // A journal of `settings` holding all of its launches but the last.
    std::string JournalOf(const SweepSettings& settings) const {
        const std::string identity = IdentityLine(SweepFileKind::Journal, settings);
        std::string text = identity + '\n';
        const std::vector<std::string> lines = LinesFor(settings);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) text += ChecksummedLine(identity, lines[i]) + '\n';
        return text;
    }
    std::string path_;
};

// The first journal is destroyed after one Append; a new SweepJournal on the same path must then
// find that line.
TEST_F(SweepJournalTest, KeepsFinishedLinesAcrossProcesses) {
    const SweepSettings settings = ThreeSpeeds();
    const std::string line = SweepLine({"13000", true}, SummaryOf({"13000", true}));
    {
        SweepJournal journal(path_, settings);
        EXPECT_EQ(journal.Find({"13000", true}), nullptr);
        journal.Append(line);
    }
    // Each stored line goes through ChecksummedLine with the identity, not as the plain SweepLine
    // text.
    const std::string identity = IdentityLine(SweepFileKind::Journal, settings);
    EXPECT_EQ(Read(), identity + '\n' + ChecksummedLine(identity, line) + '\n');
    SweepJournal journal(path_, settings);
    ASSERT_NE(journal.Find({"13000", true}), nullptr);
    EXPECT_EQ(*journal.Find({"13000", true}), line);
    EXPECT_EQ(journal.Find({"13000", false}), nullptr);
    // Note is empty when opening dropped nothing.
    EXPECT_EQ(journal.Note(), "");
}

// What a crash leaves, a last line without its end, is dropped (and its
// launch computed again); said, not hidden.
TEST_F(SweepJournalTest, DropsTheLineACrashCutShort) {
    const SweepSettings settings = ThreeSpeeds();
    const std::string good = JournalOf(settings);
    const std::string identity = IdentityLine(SweepFileKind::Journal, settings);
    const std::string last = ChecksummedLine(identity, LinesFor(settings).back());
    // Cuts of 1 and 30 characters and of the whole line are treated alike: a missing line end
    // alone marks the line as cut.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{30}, last.size()}) {
        Write(good + last.substr(0, cut));
        {
            SweepJournal journal(path_, settings);
            EXPECT_EQ(journal.Note(), "Fortsetzungsdatei '" + path_ +
                                          "': Zeile 7 hatte kein Zeilenende (ein Abbruch beim Schreiben); sie ist "
                                          "entfernt, ihr Start wird neu gerechnet.");
            EXPECT_NE(journal.Find({"13001", true}), nullptr);
            EXPECT_EQ(journal.Find({"13001", false}), nullptr);
        }
        // Opening removes the cut line from the file itself, leaving the good journal byte for
        // byte.
        EXPECT_EQ(Read(), good) << cut;
    }
    // A journal whose first line was being written when the process died.
    Write(identity.substr(0, 20));
    { SweepJournal journal(path_, settings); }
    // A cut identity line is written out again in full.
    EXPECT_EQ(Read(), identity + '\n');
}

// Any other damage is refused, naming the file and the line, and the file
// stays as it is.
TEST_F(SweepJournalTest, RefusesDamageByKind) {
    // Each case writes a damaged journal, and opening must throw without touching the file.
    const SweepSettings settings = ThreeSpeeds();
    const std::string good = JournalOf(settings);
    // Only the step limit differs, so its journal has the same lines under another identity.
    SweepSettings other = settings;
    other.MaxSteps = 12000;
    const std::string otherJournal = JournalOf(other);
    const std::string prefix = "Fortsetzungsdatei '" + path_ + "'";
    struct Case {
        const char* what;
        std::string contents;
        std::string message;
    };
    const Case cases[] = {
        {"a digit changed", WithLine(good, 3, [](std::string& l) { l.replace(l.find("42643.5"), 7, "42643.6"); }),
         ", Zeile 3 ist beschädigt: ihre Prüfsumme stimmt nicht."},
        {"a field added", WithLine(good, 2, [](std::string& l) { l += ",junk"; }), ", Zeile 2 ist beschädigt"},
        {"NUL bytes", good + std::string(40, '\0') + '\n', ", Zeile 7 ist beschädigt"},
        {"a speed moved to another line",
         WithLine(good, 4, [](std::string& l) { l.replace(l.find("\"13000,5\""), 9, "13001"); }),
         ", Zeile 4 ist beschädigt"},
        {"a line twice", good + TextLines(good)[1] + '\n',
         ", Zeile 7: der Start mit 13000 m/s mit Jupiter steht schon in Zeile 2."},
        {"a line of another sweep's journal",
         WithLine(good, 3, [&](std::string& l) { l = TextLines(otherJournal)[2]; }), ", Zeile 3 ist beschädigt"},
        {"another sweep", otherJournal,
         " gehört zu einem anderen Sweep: dort max_steps=12000, hier max_steps=-1. Für diesen Sweep eine andere Datei "
         "nennen."},
        {"another shard", JournalOf(ShardOf(settings, 2, 2)), "dort shard=2/2, launches=3, hier shard=1/1, launches=6"},
        {"another program version",
         WithLine(good, 1, [](std::string& l) { l.replace(l.find("version=") + 8, 1, "x"); }), "dort version=x"},
        {"another format", WithLine(good, 1, [](std::string& l) { l.replace(l.find("format=1"), 8, "format=7"); }),
         " hat das Dateiformat '7'"},
        {"a damaged identity", WithLine(good, 1, [](std::string& l) { l += ' '; }),
         ", Zeile 1: die Kennung des Sweeps ist beschädigt."},
        {"a part", Part(settings, 1, 1),
         " ist ein fertiger Teil eines Sweeps (von --output), keine Fortsetzungsdatei."},
        {"the final CSV", std::string(kSweepCsvHeader) + "\n", " ist schon eine fertige Sweep-CSV"},
        {"some other file", "Liebe Grüße\n", " ist weder ein Teil noch eine Fortsetzungsdatei eines Sweeps"},
        {"some other file without a line end", "Liebe Grüße", " ist weder ein Teil noch eine Fortsetzungsdatei"},
    };
    for (const Case& c : cases) {
        Write(c.contents);
        try {
            SweepJournal journal(path_, settings);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SweepError& e) {
            // Every message begins with the file's name, before the reason.
            EXPECT_EQ(std::string(e.what()).find(prefix), 0u) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // A refused journal must be left exactly as written, truncated cut lines included.
        EXPECT_EQ(Read(), c.contents) << c.what;
    }
}

// Two sweeps with one journal would compute the same launches twice: while
// one holds it, the other is refused at once.
TEST_F(SweepJournalTest, OneSweepAtATime) {
    // The first journal is held in an optional so it can be destroyed before the end of the test.
    const SweepSettings settings = ThreeSpeeds();
    std::optional<SweepJournal> first(std::in_place, path_, settings);
    try {
        SweepJournal second(path_, settings);
        ADD_FAILURE() << "a locked journal was opened";
    } catch (const SweepError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Fortsetzungsdatei '" + path_ +
                      "' wird gerade von einem anderen Sweep benutzt (sie ist gesperrt); zwei "
                      "Aufrufe mit derselben Fortsetzungsdatei rechneten dieselben Starts doppelt.");
    }
    // Destroying the first journal releases the lock, so the next open succeeds.
    first.reset();
    EXPECT_NO_THROW(SweepJournal(path_, settings));
}

// GridIndex is the speed's position in settings.Speeds, so 13001 has index 2.
TEST(SweepPlotPoints, GridPlacesAndJupiterPasses) {
    const SweepSettings settings = ThreeSpeeds();
    RunSummary inside;
    inside.AutoPauseStep = 1;
    inside.AutoPauseTime = X(31557600.0L) * X(7.0L);
    inside.Closest = {X(61927781.9L), X(1.0L)};
    const std::vector<std::string> lines = {SweepLine({"13001", true}, inside),
                                            SweepLine({"13000", false}, RunSummary{})};
    // Years come from the auto-pause time: 7 × 31557600 s gives 7.0. A distance of 61927781.9 m is
    // below 71492000 m, so the launch is inside Jupiter.
    const std::vector<SweepPlotPoint> points = SweepPlotPoints(lines, settings.Speeds);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].GridIndex, 2u);
    EXPECT_TRUE(points[0].InsideJupiter);
    EXPECT_EQ(points[0].Years, 7.0);
    EXPECT_EQ(points[1].GridIndex, 0u);
    EXPECT_FALSE(points[1].InsideJupiter);
    // With no auto-pause, Years stays empty.
    EXPECT_FALSE(points[1].Years);
    // A speed that is not in the list, here 13002, throws SweepError.
    EXPECT_THROW(SweepPlotPoints({SweepLine({"13002", true}, inside)}, settings.Speeds), SweepError);
}

}  // namespace
}  // namespace raumsonde
