#include "sweep_command.h"

#include <QFileInfo>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cleanup.h"
#include "errors.h"
#include "progress_bar.h"
#include "start_speed.h"
#include "sweep_merge.h"
#include "sweep_plot.h"

namespace raumsonde {

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Launches done and the time left.
class SweepProgress {
public:
    explicit SweepProgress(bool enabled) : bar_(enabled, kWidth), start_(std::chrono::steady_clock::now()) {}
    void Update(std::size_t done, std::size_t total) {
        if (first_) {
            first_ = false;
            startDone_ = done;  // taken from a journal: no time spent on them
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::string left = "Restzeit wird geschätzt";
        if (done > startDone_) {
            left = "noch etwa " + DurationText(elapsed / static_cast<double>(done - startDone_) *
                                               static_cast<double>(total - done));
        }
        if (done == total) left = "fertig";
        bar_.Show(total == 0 ? kWidth : done * kWidth / total,
                  std::to_string(done) + "/" + std::to_string(total) + " Starts, " + left);
    }
    void Finish() { bar_.Finish(); }

private:
    static constexpr std::size_t kWidth = 30;
    ProgressBar bar_;
    bool first_ = true;
    std::size_t startDone_ = 0;
    std::chrono::steady_clock::time_point start_;
};

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    if (in) contents << in.rdbuf();
    if (!in || in.bad()) throw SweepError("'" + path + "' kann nicht gelesen werden.");
    return contents.str();
}

int ReadPositive(const QCommandLineParser& parser, const QString& name, const char* what) {
    bool ok = false;
    const int n = parser.value(name).toInt(&ok);
    if (!ok || n < 1) {
        throw SweepError(std::string("Ungültige ") + what + " '" + Utf8(parser.value(name)) +
                         "': erwartet wird eine ganze Zahl ab 1.");
    }
    return n;
}

}  // namespace

SweepProducts RunSweepCommand(const QCommandLineParser& parser, SweepMode mode, const RunOptions& single) {
    SweepProducts products;
    const bool wantPlot = parser.isSet(NameOf(Option::Plot));
    if (mode == SweepMode::Merge) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const QString& name : parser.positionalArguments()) {
            files.emplace_back(Utf8(name), ReadWholeFile(Utf8(name)));
        }
        products.Csv = MergeSweepFiles(files);
        if (wantPlot) products.Plot = DrawSweepPlot(SweepPlotPoints(products.Csv), single.DecimalSeparator);
        return products;
    }

    SweepSettings settings;
    settings.DecimalSeparator = single.DecimalSeparator;
    settings.MaxSteps = single.MaxSteps;
    settings.Speeds = SweepSpeeds(Utf8(parser.value(NameOf(Option::Sweep))), settings.DecimalSeparator);
    const bool on = parser.isSet(NameOf(Option::Jupiter)), off = parser.isSet(NameOf(Option::NoJupiter));
    if ((on || off) && parser.isSet(NameOf(Option::Both))) {
        throw SweepError("--both und --jupiter/--no-jupiter schließen einander aus.");
    }
    settings.Jupiter = on ? JupiterChoice::On : off ? JupiterChoice::Off : JupiterChoice::Both;
    if (parser.isSet(NameOf(Option::Until))) {
        const QString until = parser.value(NameOf(Option::Until));
        if (until != QStringLiteral("autopause") && until != QStringLiteral("horizon")) {
            throw SweepError("Ungültiges Ende '" + Utf8(until) + "': erlaubt sind autopause und horizon.");
        }
        settings.UntilAutoPause = until == QStringLiteral("autopause");
    }
    const int jobs = parser.isSet(NameOf(Option::Jobs)) ? ReadPositive(parser, NameOf(Option::Jobs), "Zahl von Jobs")
                                                       : AvailableProcessors();
    if (parser.isSet(NameOf(Option::Shard))) {
        const QStringList parts = parser.value(NameOf(Option::Shard)).split(QLatin1Char('/'));
        bool okK = false, okN = false;
        const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
        const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
        if (!okK || !okN || n < 1 || k < 1 || k > n) {
            throw SweepError("Ungültiger Teil '" + Utf8(parser.value(NameOf(Option::Shard))) +
                             "': erwartet wird K/N mit 1 ≤ K ≤ N, etwa 2/4.");
        }
        settings.Shard = k;
        settings.ShardCount = n;
    }
    std::optional<SweepJournal> journal;
    if (parser.isSet(NameOf(Option::Resume))) {
        const QString path = parser.value(NameOf(Option::Resume));
        for (const QString& other : {NameOf(Option::Output), NameOf(Option::Plot)}) {
            if (parser.isSet(other) &&
                QFileInfo(parser.value(other)).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
                throw SweepError("Die Fortsetzungsdatei '" + Utf8(path) + "' darf nicht auch --" + Utf8(other) +
                                 " sein.");
            }
        }
        journal.emplace(Utf8(path), settings);
    }

    SweepProgress bar(isatty(STDERR_FILENO) == 1);
    SweepOutcome outcome;
    int caughtSignal = 0;
    {
        const StopOnSignals catchSignals;
        try {
            outcome = RunSweep(settings, jobs, journal ? &*journal : nullptr, StopOnSignals::Requested(),
                               [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
        } catch (...) {
            bar.Finish();
            throw;
        }
        caughtSignal = StopOnSignals::Signal();
    }
    bar.Finish();
    const std::size_t total = outcome.Lines.size();
    if (outcome.Interrupted) {
        products.Signal = caughtSignal != 0 ? caughtSignal : SIGINT;
        std::size_t finished = 0;
        for (const std::string& line : outcome.Lines) finished += line.empty() ? 0 : 1;
        products.Note = "Abgebrochen: keine Ausgabedatei geschrieben.";
        if (journal) {
            products.Note += " " + std::to_string(finished) + " von " + std::to_string(total) + " Starts stehen in '" +
                             journal->Path() + "'; derselbe Aufruf setzt dort fort.";
        } else {
            products.Note += " Mit --resume DATEI ließe sich ein Sweep später fortsetzen.";
        }
        return products;
    }
    products.Csv = kSweepCsvHeader;
    products.Csv += '\n';
    for (const std::string& line : outcome.Lines) {
        products.Csv += line;
        products.Csv += '\n';
    }
    products.Note = std::to_string(total) + " Starts";
    if (outcome.FromJournal > 0) {
        products.Note += ", davon " + std::to_string(outcome.FromJournal) + " aus '" + journal->Path() + "'";
    }
    products.Note += ".";
    if (wantPlot) products.Plot = DrawSweepPlot(SweepPlotPoints(products.Csv), settings.DecimalSeparator);
    return products;
}

}  // namespace raumsonde
