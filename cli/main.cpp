// raumsonde-sim: one run of the probe without a window, its samples as CSV.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>
#include <unistd.h>

#include "argument_bytes.h"
#include "chart_image.h"
#include "chart_pictures.h"
#include "constants.h"
#include "decimal_separator.h"
#include "errors.h"
#include "options.h"
#include "output_files.h"
#include "png_output.h"
#include "progress_bar.h"
#include "qt_german.h"
#include "recorded_run.h"
#include "run_charts.h"
#include "run_csv.h"
#include "sweep_command.h"
#include "version.h"

using raumsonde::ArgumentBytes;
using raumsonde::NameOf;
using raumsonde::Option;

namespace {

constexpr int kExitBadInput = 2;
// How messages name the outputs.
const std::string kCsvFile = "Ausgabedatei", kPictureFile = "Bilddatei";
const std::string kNotEncoded = "Das Bild kann nicht als PNG kodiert werden.";

// Messages carry file names byte for byte (see argument_bytes.h).
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kExitBadInput);
}
[[noreturn]] void Fail(const QString& message) { Fail(raumsonde::ArgumentBytes(message)); }

// Text for the standard output (--help, --version), checked to its end: a
// full disk or a closed pipe is a failure, not a silent success.
[[noreturn]] void PrintAndExit(const QString& text) {
    const std::string bytes = raumsonde::ArgumentBytes(text);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        const int error = errno != 0 ? errno : EIO;
        Fail("Die Standardausgabe kann nicht geschrieben werden: " + raumsonde::SystemErrorText(error) + ".");
    }
    std::exit(0);
}

// Until the platform is up, a fatal Qt message is the platform failing to
// start: said in German, with the exit code of bad input rather than an abort.
void PlatformFailure(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    std::fputs("Die Bilder können nicht gezeichnet werden: Qt kann seine Plattform \"offscreen\" nicht laden.\n",
               stderr);
    std::_Exit(kExitBadInput);
}

// Writing the orbit names needs a GUI application; a CSV-only run keeps the
// plain core application and loads no platform plugin. Decided before the
// parser runs, since the application object has to exist first. Qt sees no
// arguments: the runner's own parser reads them byte for byte, and none of
// Qt's (-platform, -display) may steer a headless run.
std::unique_ptr<QCoreApplication> MakeApplication(int argc, char* argv[]) {
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    if (!raumsonde::AsksForPicture(argc, argv)) return std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    // Pictures are drawn offscreen whatever the user's display settings say:
    // a run without a window must not fail because a display is missing, nor
    // differ because another platform draws text otherwise.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    const QtMessageHandler previous = qInstallMessageHandler(PlatformFailure);
    auto app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    return app;
}

// What the output set did about a commit a killed run left in a folder.
void PrintNotes(const raumsonde::OutputFiles& files) {
    for (const std::string& note : files.Notes()) std::fprintf(stderr, "%s\n", note.c_str());
}

// The single run's progress: the share of the horizon reached, in percent.
class RunProgress final : public raumsonde::SampleSink {
public:
    explicit RunProgress(bool enabled) : bar_(enabled, kWidth) {}
    void Sample(const raumsonde::SimState& s, const raumsonde::ReadoutTexts&) override {
        const double fraction = static_cast<double>(s.Time / raumsonde::TimeHorizon);
        const int percent = fraction >= 1.0 ? 100 : fraction <= 0.0 ? 0 : static_cast<int>(fraction * 100.0);
        char text[16];
        std::snprintf(text, sizeof text, "%3d %%", percent);
        bar_.Show(static_cast<std::size_t>(percent) * kWidth / 100, text);
    }
    void Finish() { bar_.Finish(); }

private:
    static constexpr std::size_t kWidth = 40;
    raumsonde::ProgressBar bar_;
};

// A sweep, or the merge of sweep files: the same files as a single run,
// all appearing complete or none; an interrupted sweep leaves none.
int RunSweepMode(const QCommandLineParser& parser, raumsonde::SweepMode mode,
                 const raumsonde::RunOptions& options) {
    raumsonde::OutputFiles files;
    const auto failAll = [&files](const std::string& message) {
        files.DiscardAll();
        Fail(message);
    };
    std::optional<raumsonde::OutputFiles::Handle> csvOut, plotOut;
    try {
        // Checked and opened before the launches, so a bad path fails at once.
        for (const auto& [option, handle, kind] : {std::tuple{Option::Output, &csvOut, kCsvFile},
                                                   std::tuple{Option::Plot, &plotOut, kPictureFile}}) {
            if (parser.isSet(NameOf(option))) *handle = files.Add(ArgumentBytes(parser.value(NameOf(option))), kind);
        }
        if (!csvOut) csvOut = files.AddStandardOutput();
    } catch (const raumsonde::OutputError& e) {
        failAll(e.what());
    }
    PrintNotes(files);
    raumsonde::SweepProducts products;
    try {
        products = raumsonde::RunSweepCommand(parser, mode, options);
    } catch (const raumsonde::SweepError& e) {
        failAll(e.what());
    }
    if (products.Signal != 0) {
        files.DiscardAll();
        std::fprintf(stderr, "%s\n", products.Note.c_str());
        return 128 + products.Signal;
    }
    files.Write(*csvOut, products.Csv);
    if (plotOut && !raumsonde::SavePng(*products.Plot, files, *plotOut)) failAll(kNotEncoded);
    try {
        files.CommitAll();
    } catch (const raumsonde::OutputError& e) {
        Fail(std::string(e.what()));
    }
    if (!products.Note.empty()) std::fprintf(stderr, "%s\n", products.Note.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raumsonde-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RAUMSONDE_VERSION));
    raumsonde::LoadGermanQtTexts(*app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8(raumsonde::kRunDescription) +
        QStringLiteral("\nMit --sweep viele Flüge, je Startgeschwindigkeit eine CSV-Zeile; mit --merge Teile davon "
                       "zusammen."));
    raumsonde::AddOptions(parser);

    if (!parser.parse(raumsonde::ArgumentList(argc, argv))) {
        if (!parser.unknownOptionNames().isEmpty()) {
            Fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        }
        Fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    if (parser.isSet(QStringLiteral("help"))) PrintAndExit(parser.helpText());
    if (parser.isSet(QStringLiteral("version"))) {
        PrintAndExit(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n'));
    }
    // The checks and the values' reading are the runner for node's too.
    const raumsonde::GivenOptions given = raumsonde::GivenFrom(parser);
    raumsonde::SweepMode sweepMode = raumsonde::SweepMode::None;
    raumsonde::RunOptions options;
    try {
        sweepMode = raumsonde::CheckGiven(given);
        options = raumsonde::ReadRunOptions(given, raumsonde::SystemDecimalSeparator());
    } catch (const raumsonde::CommandLineError& e) {
        Fail(std::string(e.what()));
    }
    if (sweepMode != raumsonde::SweepMode::None) return RunSweepMode(parser, sweepMode, options);
    const auto isSet = [&parser](Option option) { return parser.isSet(NameOf(option)); };
    const auto value = [&parser](Option option) { return parser.value(NameOf(option)); };

    // The files appear only when the run is complete, all of them or none:
    // each is checked and opened now, so a bad path fails before the run.
    raumsonde::OutputFiles files;
    const auto failAll = [&files](const std::string& message) {
        files.DiscardAll();
        Fail(message);
    };
    std::optional<raumsonde::OutputFiles::Handle> csvOut, orbitOut, velocityOut;
    try {
        for (const auto& [option, handle, kind] : {std::tuple{Option::Output, &csvOut, kCsvFile},
                                                   std::tuple{Option::OrbitPng, &orbitOut, kPictureFile},
                                                   std::tuple{Option::VelocityPng, &velocityOut, kPictureFile}}) {
            if (isSet(option)) *handle = files.Add(ArgumentBytes(value(option)), kind);
        }
        if (!csvOut) csvOut = files.AddStandardOutput();
    } catch (const raumsonde::OutputError& e) {
        failAll(e.what());
    }
    PrintNotes(files);

    // The sinks of the run's samples: the CSV, the charts only when asked
    // for (a CSV-only run spends nothing on pictures), the progress.
    files.Write(*csvOut, std::string(raumsonde::kCsvHeader) + '\n');
    raumsonde::CsvLines csv([&files, &csvOut](const std::string& line) {
        files.Write(*csvOut, line);
        files.Write(*csvOut, "\n");
    });
    std::optional<raumsonde::RunCharts> charts;
    if (orbitOut || velocityOut) charts.emplace(raumsonde::BuiltInChartPictures());
    RunProgress progress(isatty(STDERR_FILENO) == 1);
    std::vector<raumsonde::SampleSink*> sinks = {&csv, &progress};
    if (charts) sinks.insert(sinks.begin(), &*charts);
    raumsonde::RunSummary summary;
    try {
        summary = raumsonde::RecordRun(options, sinks);
    } catch (const raumsonde::SimError& e) {
        progress.Finish();
        failAll(e.what());
    }
    progress.Finish();

    // The pictures as they stand when the run ends: trail, orbit names,
    // curves. A write error shows at the commit; a picture the encoder
    // refuses is its own failure.
    for (const auto& [handle, picture] : {std::pair{orbitOut, charts ? &charts->Orbit.Picture() : nullptr},
                                          std::pair{velocityOut, charts ? &charts->Velocity.Picture() : nullptr}}) {
        if (handle && !raumsonde::SavePng(raumsonde::ChartImageView(*picture), files, *handle)) failAll(kNotEncoded);
    }
    try {
        files.CommitAll();
    } catch (const raumsonde::OutputError& e) {
        Fail(std::string(e.what()));
    }
    std::fprintf(stderr, "%s\n", raumsonde::SummaryLine(summary).c_str());
    return 0;
}
