/*
 * Turns the parsed sweep command line into its products. In merge mode it reads the named part
 * files and either reports their status or merges them into one CSV, optionally with a plot.
 * Otherwise it builds SweepSettings from the options, opens a resume journal if asked, runs the
 * sweep under signal handling with progress on stderr, and returns the CSV (a part file when
 * sharded), a note and an optional plot. An interrupted run returns no CSV, only a note and the
 * signal number.
 */
#include "sweep_command.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "argument_bytes.h"
#include "cleanup.h"
#include "errors.h"
#include "output_path.h"
#include "progress_bar.h"
#include "start_speed.h"
#include "sweep_file.h"
#include "sweep_merge.h"
#include "sweep_plot.h"

namespace raumsonde {

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Seconds on the steady clock from an arbitrary epoch; only differences between two calls mean
// anything.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The least time between two progress lines in a log, in seconds:
// RAUMSONDE_PROGRESS_SECONDS, else a minute. 0 leaves only the tenths, which
// the tests use to see the lines without waiting.
double ProgressSeconds() {
    const char* text = std::getenv("RAUMSONDE_PROGRESS_SECONDS");
    if (text == nullptr || *text == '\0') return 60;
    const std::string value = text;
    // Digits only and at most six of them: no sign, point or space, so "600" is accepted and "1e3"
    // refused, and stod stays far within range.
    if (value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) {
        throw SweepError("Ungültiger Wert '" + value +
                         "' in RAUMSONDE_PROGRESS_SECONDS: erwartet wird eine ganze Zahl von Sekunden, etwa 600.");
    }
    return std::stod(value);
}

// Launches done and the time left: a bar on a terminal, else a line now and then.
class SweepProgress {
public:
    SweepProgress(bool terminal, double lineSeconds)
        : terminal_(terminal), lineSeconds_(lineSeconds), bar_(terminal, kWidth), start_(SteadySeconds()) {}
    // The first call fixes the baseline: launches done by then, taken from a journal, are left out
    // of the rate estimate.
    void Update(std::size_t done, std::size_t total) {
        if (first_) {
            first_ = false;
            startDone_ = done;  // taken from a journal: no time spent on them
            if (!terminal_) lines_.emplace(SteadySeconds, done, lineSeconds_);
        }
        const double elapsed = SteadySeconds() - start_;
        std::string left;
        // Remaining time extrapolates the average time per launch run here: 10 done in 300 s with
        // 50 left gives 300 / 10 * 50 = 1500 s, shown as 25 min 00 s.
        if (done > startDone_) {
            left = "noch etwa " + DurationText(elapsed / static_cast<double>(done - startDone_) *
                                               static_cast<double>(total - done));
        }
        if (terminal_) {
            // An empty sweep draws a full bar instead of dividing by zero; otherwise 7 of 20 fills
            // 7 * 30 / 20 = 10 characters.
            bar_.Show(total == 0 ? kWidth : done * kWidth / total,
                      std::to_string(done) + "/" + std::to_string(total) + " Starts, " +
                          (done == total ? "fertig" : left.empty() ? "Restzeit wird geschätzt" : left));
        } else if (lines_->Due(done, total)) {
            // Due never fires when done reaches total, so a zero total never reaches this
            // division, and the closing count is left to the final note.
            std::fprintf(stderr, "Sweep: %zu von %zu Starts fertig (%zu %%), %s.\n", done, total, done * 100 / total,
                         left.c_str());
            std::fflush(stderr);
        }
    }
    void Finish() { bar_.Finish(); }

private:
    static constexpr std::size_t kWidth = 30;
    bool terminal_;
    double lineSeconds_;
    ProgressBar bar_;
    std::optional<ProgressLines> lines_;
    bool first_ = true;
    std::size_t startDone_ = 0;
    double start_;
};

// Accepts whole numbers from 1 only; toInt fails on text such as "2.5" or "abc", and 0 or
// negatives are refused with the option's description in the message.
int ReadPositive(const QCommandLineParser& parser, const QString& name, const char* what) {
    bool ok = false;
    const int n = parser.value(name).toInt(&ok);
    if (!ok || n < 1) {
        throw SweepError(std::string("Ungültige ") + what + " '" + Utf8(parser.value(name)) +
                         "': erwartet wird eine ganze Zahl ab 1.");
    }
    return n;
}

// Unsharded output: the header, then every line in file order, each ending in a newline.
std::string PlainCsv(const std::vector<std::string>& lines) {
    std::string csv = kSweepCsvHeader;
    csv += '\n';
    for (const std::string& line : lines) {
        csv += line;
        csv += '\n';
    }
    return csv;
}

}  // namespace

SweepProducts RunSweepCommand(const QCommandLineParser& parser, SweepMode mode, const RunOptions& single) {
    SweepProducts products;
    const bool wantPlot = parser.isSet(NameOf(Option::Plot));
    // Merge mode treats every positional argument as a part; --status reports on them instead of
    // merging and cannot be combined with --plot.
    if (mode == SweepMode::Merge) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const QString& name : parser.positionalArguments()) {
            const std::string path = ArgumentBytes(name);
            files.emplace_back(path, ReadSweepInput(path));
        }
        if (parser.isSet(NameOf(Option::Status))) {
            if (wantPlot) throw SweepError("--plot gilt nicht mit --status.");
            products.Csv = SweepStatus(files);
            return products;
        }
        const MergedSweep merged = MergeSweepParts(files);
        products.Csv = PlainCsv(merged.Lines);
        products.Note = std::to_string(merged.Lines.size()) + " Starts aus " + std::to_string(files.size()) +
                        (files.size() == 1 ? " Teil." : " Teilen.");
        if (wantPlot) {
            products.Plot = DrawSweepPlot(SweepPlotPoints(merged.Lines, merged.Settings.Speeds),
                                          merged.Settings.DecimalSeparator);
        }
        return products;
    }

    SweepSettings settings;
    settings.DecimalSeparator = single.DecimalSeparator;
    settings.MaxSteps = single.MaxSteps;
    const SweepGrid grid = ReadSweepGrid(ArgumentBytes(parser.value(NameOf(Option::Sweep))), settings.DecimalSeparator);
    settings.Speeds = grid.Speeds;
    settings.Step = grid.Step;
    const bool on = parser.isSet(NameOf(Option::Jupiter)), off = parser.isSet(NameOf(Option::NoJupiter));
    if ((on || off) && parser.isSet(NameOf(Option::Both))) {
        throw SweepError("--both und --jupiter/--no-jupiter schließen einander aus.");
    }
    // With neither flag both cases run; --both alone gives the same result as giving nothing.
    settings.Jupiter = on ? JupiterChoice::On : off ? JupiterChoice::Off : JupiterChoice::Both;
    // Without --until, the SweepSettings default of running until the auto-pause applies.
    if (parser.isSet(NameOf(Option::Until))) {
        const QString until = parser.value(NameOf(Option::Until));
        if (until != QStringLiteral("autopause") && until != QStringLiteral("horizon")) {
            throw SweepError("Ungültiges Ende '" + Utf8(until) + "': erlaubt sind autopause und horizon.");
        }
        settings.UntilAutoPause = until == QStringLiteral("autopause");
    }
    // Without --jobs, one job per processor this process may use.
    const int jobs = parser.isSet(NameOf(Option::Jobs)) ? ReadPositive(parser, NameOf(Option::Jobs), "Zahl von Jobs")
                                                       : AvailableProcessors();
    if (parser.isSet(NameOf(Option::Shard))) {
        const QStringList parts = parser.value(NameOf(Option::Shard)).split(QLatin1Char('/'));
        bool okK = false, okN = false;
        // Text not of the form K/N leaves both ok flags false; "2/4" gives shard 2 of 4, and "5/4"
        // is refused because K exceeds N.
        const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
        const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
        if (!okK || !okN || n < 1 || k < 1 || k > n || n > kMaxShards) {
            throw SweepError("Ungültiger Teil '" + Utf8(parser.value(NameOf(Option::Shard))) +
                             "': erwartet wird K/N mit 1 ≤ K ≤ N ≤ " + std::to_string(kMaxShards) + ", etwa 2/4.");
        }
        settings.Shard = k;
        settings.ShardCount = n;
    }
    const bool sharded = parser.isSet(NameOf(Option::Shard));
    const double lineSeconds = ProgressSeconds();
    std::optional<SweepJournal> journal;
    if (parser.isSet(NameOf(Option::Resume))) {
        const std::string path = ArgumentBytes(parser.value(NameOf(Option::Resume)));
        // The outputs replace their files at the end: one that is the
        // journal, under whatever name or link, would end it.
        for (const auto& [option, kind] :
             {std::pair{Option::Output, "Ausgabedatei"}, std::pair{Option::Plot, "Bilddatei"}}) {
            if (!parser.isSet(NameOf(option))) continue;
            const std::string other = ArgumentBytes(parser.value(NameOf(option)));
            if (LeadToSameFile(path, other)) {
                throw SweepError("Die Fortsetzungsdatei '" + path + "' ist dieselbe Datei wie die " + kind + " '" +
                                 other + "' (--" + Spec(option).Name + "); jede braucht ihre eigene Datei.");
            }
        }
        // Opening the journal can truncate a cut-short line or write the settings line to a new
        // file, so it comes only after the file clashes are ruled out.
        journal.emplace(path, settings);
        if (!journal->Note().empty()) std::fprintf(stderr, "%s\n", journal->Note().c_str());
    }

    // Whether stderr is a terminal picks the bar or the plain lines for the whole run.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    if (!terminal) {
        // A batch job's log says at once what the task does.
        std::string start = "Sweep: " + std::to_string(ShardLaunches(settings).size()) + " Starts";
        if (sharded)
            start += " (Teil " + std::to_string(settings.Shard) + " von " + std::to_string(settings.ShardCount) + ")";
        if (journal) {
            std::size_t kept = 0;
            // Counts the lines the journal will supply, with the same exact-text lookup RunSweep
            // uses.
            for (const Launch& launch : ShardLaunches(settings)) kept += journal->Find(launch) ? 1 : 0;
            start += ", davon " + std::to_string(kept) + " schon in '" + journal->Path() + "'";
        }
        start += ".";
        std::fprintf(stderr, "%s\n", start.c_str());
        std::fflush(stderr);
    }
    SweepProgress bar(terminal, lineSeconds);
    SweepOutcome outcome;
    int caughtSignal = 0;
    {
        // The caught signal number is read before catchSignals goes out of scope at the end of
        // this block.
        const StopOnSignals catchSignals;
        try {
            outcome = RunSweep(settings, jobs, journal ? &*journal : nullptr, StopOnSignals::Requested(),
                               [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
        } catch (...) {
            // The progress line is cleared before the error propagates, so the error message does
            // not land on the bar's line.
            bar.Finish();
            throw;
        }
        caughtSignal = StopOnSignals::Signal();
    }
    bar.Finish();
    const std::size_t total = outcome.Lines.size();
    if (outcome.Interrupted) {
        // An interrupted outcome with no caught signal number is still reported as SIGINT.
        products.Signal = caughtSignal != 0 ? caughtSignal : SIGINT;
        std::size_t finished = 0;
        // Counts filled slots: journal lines plus runs that finished before the halt.
        for (const std::string& line : outcome.Lines) finished += line.empty() ? 0 : 1;
        products.Note = "Abgebrochen: keine Ausgabedatei geschrieben.";
        if (journal) {
            products.Note += " " + std::to_string(finished) + " von " + std::to_string(total) + " Starts stehen in '" +
                             journal->Path() + "'; derselbe Aufruf setzt dort fort.";
        } else {
            products.Note += " Mit --resume DATEI ließe sich ein Sweep später fortsetzen.";
        }
        // An interrupted run returns no CSV and no plot; its finished lines survive only in the
        // journal.
        return products;
    }
    // A shard writes a part file for later merging, a whole sweep the plain CSV.
    products.Csv = sharded ? PartFile(settings, outcome.Lines) : PlainCsv(outcome.Lines);
    products.Note = std::to_string(total) + " Starts";
    // FromJournal is non-zero only when a journal was given, so the journal is open wherever it is
    // dereferenced here.
    if (outcome.FromJournal > 0) {
        products.Note += ", davon " + std::to_string(outcome.FromJournal) + " aus '" + journal->Path() + "'";
    }
    products.Note += ".";
    if (wantPlot)
        products.Plot = DrawSweepPlot(SweepPlotPoints(outcome.Lines, settings.Speeds), settings.DecimalSeparator);
    return products;
}

}  // namespace raumsonde
