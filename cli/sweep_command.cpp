#include "sweep_command.h"

#include <QFileInfo>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "errors.h"
#include "start_speed.h"
#include "sweep_plot.h"

namespace raumsonde {

namespace {

const QString kSweep = QStringLiteral("sweep");
const QString kBoth = QStringLiteral("both");
const QString kUntil = QStringLiteral("until");
const QString kJobs = QStringLiteral("jobs");
const QString kShard = QStringLiteral("shard");
const QString kResume = QStringLiteral("resume");
const QString kMerge = QStringLiteral("merge");
const QString kPlot = QStringLiteral("plot");

std::string Utf8(const QString& s) { return s.toStdString(); }

// Set by the signal handler, read by the sweep's waiting thread.
std::atomic<int> caughtSignal{0};
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int signal) {
    caughtSignal.store(signal);
    stopRequested.store(true);
}

// Catches the signals that end a sweep while it runs, and restores what
// was there before. A signal the process was started to ignore stays
// ignored: under nohup a closed terminal must not end the sweep.
class SignalScope {
public:
    SignalScope() {
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
            if (previous_[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
    ~SignalScope() {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[3];
};

std::string Duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[64];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s / 60 % 60);
    else if (s >= 60) std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld s", s);
    return buf;
}

// Launches done and the time left, on one line of a terminal.
class SweepProgressBar {
public:
    explicit SweepProgressBar(bool enabled) : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}
    void Update(std::size_t done, std::size_t total) {
        if (!enabled_) return;
        if (first_) {
            first_ = false;
            startDone_ = done;  // taken from a journal: no time spent on them
        }
        constexpr std::size_t kWidth = 30;
        const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
        std::string bar(filled, '#');
        bar.append(kWidth - filled, '.');
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::string left = "Restzeit wird geschätzt";
        if (done > startDone_) {
            left = "noch etwa " + Duration(elapsed / static_cast<double>(done - startDone_) *
                                           static_cast<double>(total - done));
        }
        if (done == total) left = "fertig";
        std::fprintf(stderr, "\r\033[K[%s] %zu/%zu Starts, %s", bar.c_str(), done, total, left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void Finish() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    bool enabled_;
    bool first_ = true;
    bool shown_ = false;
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

// The plot's points from the lines of a sweep file (after its header).
std::vector<SweepPlotPoint> PlotPoints(const std::string& csv) {
    std::vector<SweepPlotPoint> points;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = SweepFields(line);
        SweepPlotPoint point{};
        const char separator = fields[0].find(',') != std::string::npos ? ',' : '.';
        point.Speed = static_cast<double>(ReadStartSpeed(fields[0], separator));
        point.JupiterOn = fields[1] == "1";
        if (!fields[4].empty()) {
            double years = 0;
            const auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), years);
            if (error == std::errc() && end == fields[4].data() + fields[4].size()) point.Years = years;
        }
        points.push_back(point);
    }
    return points;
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

void AddSweepOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {kSweep, QStringLiteral("Sweep: je ein Lauf für VON, VON+SCHRITT, ... bis BIS (m/s, gelesen wie das Eingabefeld);"
                                " eine CSV-Zeile je Start, nach Geschwindigkeit geordnet."),
         QStringLiteral("VON:BIS:SCHRITT")},
        {kBoth, QStringLiteral("Sweep: jede Geschwindigkeit mit und ohne Jupiter (Vorgabe, wenn weder --jupiter noch"
                               " --no-jupiter gegeben ist).")},
        {kUntil, QStringLiteral("Sweep: ein Start endet beim Überschreiten der Plutobahn (autopause, Vorgabe) oder nach"
                                " 100 Jahren (horizon)."),
         QStringLiteral("autopause|horizon")},
        {kJobs, QStringLiteral("Sweep: so viele Starts gleichzeitig (Vorgabe: alle Prozessoren)."), QStringLiteral("N")},
        {kShard, QStringLiteral("Sweep: nur jeden N-ten Start, beginnend mit dem K-ten (K von 1 bis N), für mehrere"
                                " Rechner; --merge fügt die Teile zusammen."),
         QStringLiteral("K/N")},
        {kResume, QStringLiteral("Sweep: fertige Starts laufend in DATEI festhalten; ein erneuter Aufruf mit derselben"
                                 " DATEI überspringt sie."),
         QStringLiteral("DATEI")},
        {kMerge, QStringLiteral("Die als Argumente genannten Sweep-Dateien (etwa die Teile von --shard) zu einer"
                                " zusammenfügen, nach Geschwindigkeit geordnet.")},
        {kPlot, QStringLiteral("Sweep oder --merge: Flugzeit bis zur Plutobahn über der Startgeschwindigkeit als PNG."),
         QStringLiteral("DATEI")},
    });
    parser.addPositionalArgument(QStringLiteral("DATEI"), QStringLiteral("Mit --merge: die zusammenzufügenden Dateien."),
                                 QStringLiteral("[DATEI...]"));
}

QStringList SingleValuedSweepOptions() { return {kSweep, kUntil, kJobs, kShard, kResume, kPlot}; }

SweepMode SweepModeOf(const QCommandLineParser& parser) {
    const bool sweep = parser.isSet(kSweep), merge = parser.isSet(kMerge);
    const auto refuse = [&](const QStringList& names, const char* mode) {
        for (const QString& name : names) {
            if (parser.isSet(name)) throw SweepError("--" + Utf8(name) + " gilt nicht " + mode + ".");
        }
    };
    if (sweep && merge) throw SweepError("--sweep und --merge schließen einander aus.");
    const QStringList singleOnly = {QStringLiteral("preset"), QStringLiteral("speed"), QStringLiteral("orbit-png"),
                                    QStringLiteral("velocity-png")};
    if (sweep) {
        refuse(singleOnly, "mit --sweep");
        return SweepMode::Sweep;
    }
    if (merge) {
        refuse(singleOnly + QStringList{kBoth, kUntil, kJobs, kShard, kResume, QStringLiteral("jupiter"),
                                        QStringLiteral("no-jupiter"), QStringLiteral("max-steps")},
               "mit --merge");
        if (parser.positionalArguments().isEmpty()) throw SweepError("--merge braucht mindestens eine Datei.");
        return SweepMode::Merge;
    }
    refuse({kBoth, kUntil, kJobs, kShard, kResume, kPlot}, "ohne --sweep");
    return SweepMode::None;
}

SweepProducts RunSweepCommand(const QCommandLineParser& parser, SweepMode mode, const HeadlessOptions& single) {
    SweepProducts products;
    const bool wantPlot = parser.isSet(kPlot);
    if (mode == SweepMode::Merge) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const QString& name : parser.positionalArguments()) {
            files.emplace_back(Utf8(name), ReadWholeFile(Utf8(name)));
        }
        products.Csv = MergeSweepFiles(files);
        if (wantPlot) products.Plot = DrawSweepPlot(PlotPoints(products.Csv), single.DecimalSeparator);
        return products;
    }

    SweepSettings settings;
    settings.DecimalSeparator = single.DecimalSeparator;
    settings.MaxSteps = single.MaxSteps;
    settings.Speeds = SweepSpeeds(Utf8(parser.value(kSweep)), settings.DecimalSeparator);
    const bool on = parser.isSet(QStringLiteral("jupiter")), off = parser.isSet(QStringLiteral("no-jupiter"));
    if ((on || off) && parser.isSet(kBoth)) throw SweepError("--both und --jupiter/--no-jupiter schließen einander aus.");
    settings.Jupiter = on ? JupiterChoice::On : off ? JupiterChoice::Off : JupiterChoice::Both;
    if (parser.isSet(kUntil)) {
        const QString until = parser.value(kUntil);
        if (until != QStringLiteral("autopause") && until != QStringLiteral("horizon")) {
            throw SweepError("Ungültiges Ende '" + Utf8(until) + "': erlaubt sind autopause und horizon.");
        }
        settings.UntilAutoPause = until == QStringLiteral("autopause");
    }
    const int jobs = parser.isSet(kJobs) ? ReadPositive(parser, kJobs, "Zahl von Jobs") : AvailableProcessors();
    if (parser.isSet(kShard)) {
        const QStringList parts = parser.value(kShard).split(QLatin1Char('/'));
        bool okK = false, okN = false;
        const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
        const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
        if (!okK || !okN || n < 1 || k < 1 || k > n) {
            throw SweepError("Ungültiger Teil '" + Utf8(parser.value(kShard)) +
                             "': erwartet wird K/N mit 1 ≤ K ≤ N, etwa 2/4.");
        }
        settings.Shard = k;
        settings.ShardCount = n;
    }
    std::optional<SweepJournal> journal;
    if (parser.isSet(kResume)) {
        const QString path = parser.value(kResume);
        for (const QString& other : {QStringLiteral("output"), kPlot}) {
            if (parser.isSet(other) &&
                QFileInfo(parser.value(other)).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
                throw SweepError("Die Fortsetzungsdatei '" + Utf8(path) + "' darf nicht auch --" + Utf8(other) + " sein.");
            }
        }
        journal.emplace(Utf8(path), settings);
    }

    SweepProgressBar bar(isatty(STDERR_FILENO) == 1);
    caughtSignal = 0;
    stopRequested = false;
    SweepOutcome outcome;
    {
        const SignalScope catchSignals;
        try {
            outcome = RunSweep(settings, jobs, journal ? &*journal : nullptr, stopRequested,
                               [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
        } catch (...) {
            bar.Finish();
            throw;
        }
    }
    bar.Finish();
    const std::size_t total = outcome.Lines.size();
    if (outcome.Interrupted) {
        products.Signal = caughtSignal.load() != 0 ? caughtSignal.load() : SIGINT;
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
    if (wantPlot) products.Plot = DrawSweepPlot(PlotPoints(products.Csv), settings.DecimalSeparator);
    return products;
}

}  // namespace raumsonde
