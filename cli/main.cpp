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
#include <unistd.h>

#include "argument_bytes.h"
#include "decimal_separator.h"
#include "errors.h"
#include "headless_run.h"
#include "output_files.h"
#include "presets.h"
#include "qt_german.h"
#include "sweep_command.h"
#include "version.h"

namespace {

constexpr int kExitBadInput = 2;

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
    bool pictures = false;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        for (const std::string_view name : {"--orbit-png", "--velocity-png", "--plot"}) {
            if (arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=')) pictures = true;
        }
    }
    if (!pictures) return std::make_unique<QCoreApplication>(qtArgc, qtArgv);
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

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    void Update(double fraction) {
        if (!enabled_) return;
        const int percent = fraction >= 1.0 ? 100 : fraction <= 0.0 ? 0 : static_cast<int>(fraction * 100.0);
        if (percent == shown_) return;
        shown_ = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r[%s] %3d %%", bar.c_str(), percent);
        std::fflush(stderr);
    }
    void Finish() {
        if (enabled_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
    }

private:
    bool enabled_;
    int shown_ = -1;
};

// A sweep, or the merge of sweep files: the same files as a single run,
// all appearing complete or none; an interrupted sweep leaves none.
int RunSweepMode(const QCommandLineParser& parser, raumsonde::SweepMode mode,
                 const raumsonde::HeadlessOptions& options) {
    raumsonde::OutputFiles files;
    const auto failAll = [&files](const std::string& message) {
        files.DiscardAll();
        Fail(message);
    };
    std::optional<raumsonde::OutputFiles::Handle> csvOut, plotOut;
    try {
        // Checked and opened before the launches, so a bad path fails at once.
        if (parser.isSet(QStringLiteral("output"))) {
            csvOut = files.Add(raumsonde::ArgumentBytes(parser.value(QStringLiteral("output"))), "Ausgabedatei");
        }
        if (parser.isSet(QStringLiteral("plot"))) {
            plotOut = files.Add(raumsonde::ArgumentBytes(parser.value(QStringLiteral("plot"))), "Bilddatei");
        }
        if (!csvOut) csvOut = files.AddStandardOutput();
    } catch (const raumsonde::OutputError& e) {
        failAll(e.what());
    }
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
    if (plotOut && !products.Plot->save(files.Device(*plotOut), "PNG") && !files.Failed(*plotOut)) {
        failAll("Das Bild kann nicht als PNG kodiert werden.");
    }
    try {
        files.CommitAll();
    } catch (const raumsonde::OutputError& e) {
        Fail(std::string(e.what()));
    }
    std::fprintf(stderr, "%s\n", products.Note.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raumsonde-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RAUMSONDE_VERSION));
    raumsonde::LoadGermanQtTexts(*app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rechnet einen Flug der Raumsonde ohne Fenster bis zum Ende (100 Jahre) und gibt jede\n"
        "Probe (alle 6000 Schritte) als CSV-Zeile aus; am Ende eine Zusammenfassung auf stderr.\n"
        "Mit --sweep viele Flüge, je Startgeschwindigkeit eine CSV-Zeile; mit --merge Teile davon zusammen."));
    // Our own help option: Qt's would offer --help-all with Qt's options,
    // which this program does not pass on.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Zeigt diese Hilfe an."));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption presetOption(QStringLiteral("preset"),
        QStringLiteral("Startszenario 1 bis 5 (Geschwindigkeit und Jupiter-Schalter), Vorgabe 1."), QStringLiteral("N"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
        QStringLiteral("Startgeschwindigkeit in m/s, gelesen wie das Eingabefeld."), QStringLiteral("TEXT"));
    const QCommandLineOption jupiterOption(QStringLiteral("jupiter"), QStringLiteral("Jupiter wirksam."));
    const QCommandLineOption noJupiterOption(QStringLiteral("no-jupiter"), QStringLiteral("Jupiter nicht wirksam."));
    const QCommandLineOption separatorOption(QStringLiteral("decimal-separator"),
        QStringLiteral("Dezimaltrennzeichen \",\" oder \".\"; Vorgabe: aus den Spracheinstellungen."), QStringLiteral("ZEICHEN"));
    const QCommandLineOption maxStepsOption(QStringLiteral("max-steps"),
        QStringLiteral("Nach N Schritten anhalten."), QStringLiteral("N"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
        QStringLiteral("CSV in diese Datei statt auf die Standardausgabe."), QStringLiteral("DATEI"));
    const QCommandLineOption orbitPngOption(QStringLiteral("orbit-png"),
        QStringLiteral("Bahnkarte am Ende des Laufs als PNG in diese Datei (Spur und Bahnnamen, ohne Planetenmarken)."),
        QStringLiteral("DATEI"));
    const QCommandLineOption velocityPngOption(QStringLiteral("velocity-png"),
        QStringLiteral("Geschwindigkeitskurven am Ende des Laufs als PNG in diese Datei."), QStringLiteral("DATEI"));
    parser.addOptions({presetOption, speedOption, jupiterOption, noJupiterOption, separatorOption, maxStepsOption,
                       outputOption, orbitPngOption, velocityPngOption});
    raumsonde::AddSweepOptions(parser);

    if (!parser.parse(raumsonde::ArgumentList(argc, argv))) {
        if (!parser.unknownOptionNames().isEmpty()) {
            Fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        }
        Fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    if (parser.isSet(helpOption)) PrintAndExit(parser.helpText());
    if (parser.isSet(QStringLiteral("version"))) {
        PrintAndExit(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n'));
    }
    raumsonde::SweepMode sweepMode = raumsonde::SweepMode::None;
    try {
        sweepMode = raumsonde::SweepModeOf(parser);
    } catch (const raumsonde::SweepError& e) {
        Fail(QString::fromUtf8(e.what()));
    }
    if (!parser.positionalArguments().isEmpty() && sweepMode != raumsonde::SweepMode::Merge) {
        Fail(QStringLiteral("Unerwartetes Argument: %1").arg(parser.positionalArguments().first()));
    }
    // An option that takes one value takes it once: of two, neither is
    // surely the one meant.
    QStringList singleValued;
    for (const QCommandLineOption* option : {&presetOption, &speedOption, &separatorOption, &maxStepsOption,
                                             &outputOption, &orbitPngOption, &velocityPngOption}) {
        singleValued << option->names().first();
    }
    singleValued << raumsonde::SingleValuedSweepOptions();
    for (const QString& name : singleValued) {
        if (parser.values(name).size() > 1) {
            Fail(QStringLiteral("Die Option --%1 ist mehrfach angegeben; sie nimmt nur einen Wert.").arg(name));
        }
    }

    raumsonde::HeadlessOptions options;
    int presetIndex = 1;
    if (parser.isSet(presetOption)) {
        bool ok = false;
        presetIndex = parser.value(presetOption).toInt(&ok);
        if (!ok || presetIndex < 1 || presetIndex > static_cast<int>(raumsonde::kLaunchPresets.size())) {
            Fail(QStringLiteral("Ungültiges Startszenario '%1': erlaubt sind 1 bis 5.").arg(parser.value(presetOption)));
        }
    }
    options.SpeedText = raumsonde::kLaunchPresets[presetIndex - 1].SpeedText;
    options.JupiterOn = raumsonde::kLaunchPresets[presetIndex - 1].JupiterOn;
    if (parser.isSet(speedOption)) options.SpeedText = raumsonde::ArgumentBytes(parser.value(speedOption));
    if (parser.isSet(jupiterOption) && parser.isSet(noJupiterOption)) {
        Fail(QStringLiteral("--jupiter und --no-jupiter schließen einander aus."));
    }
    if (parser.isSet(jupiterOption)) options.JupiterOn = true;
    if (parser.isSet(noJupiterOption)) options.JupiterOn = false;
    options.DecimalSeparator = raumsonde::SystemDecimalSeparator();
    if (parser.isSet(separatorOption)) {
        const QString sep = parser.value(separatorOption);
        if (sep != QStringLiteral(",") && sep != QStringLiteral(".")) {
            Fail(QStringLiteral("Ungültiges Dezimaltrennzeichen '%1': erlaubt sind \",\" und \".\".").arg(sep));
        }
        options.DecimalSeparator = sep.at(0).toLatin1();
    }
    if (parser.isSet(maxStepsOption)) {
        bool ok = false;
        const qlonglong n = parser.value(maxStepsOption).toLongLong(&ok);
        if (!ok || n < 0) {
            Fail(QStringLiteral("Ungültige Schrittzahl '%1': erwartet wird eine ganze Zahl ab 0.")
                     .arg(parser.value(maxStepsOption)));
        }
        options.MaxSteps = n;
    }
    if (sweepMode != raumsonde::SweepMode::None) return RunSweepMode(parser, sweepMode, options);

    // The files appear only when the run is complete, all of them or none:
    // each is checked and opened now, so a bad path fails before the run.
    raumsonde::OutputFiles files;
    const auto failAll = [&files](const std::string& message) {
        files.DiscardAll();
        Fail(message);
    };
    const std::string csvFile = "Ausgabedatei", pictureFile = "Bilddatei";
    std::optional<raumsonde::OutputFiles::Handle> csvOut, orbitOut, velocityOut;
    try {
        for (const auto& [option, handle, kind] : {std::tuple{&outputOption, &csvOut, &csvFile},
                                                   std::tuple{&orbitPngOption, &orbitOut, &pictureFile},
                                                   std::tuple{&velocityPngOption, &velocityOut, &pictureFile}}) {
            if (parser.isSet(*option)) *handle = files.Add(raumsonde::ArgumentBytes(parser.value(*option)), *kind);
        }
        if (!csvOut) csvOut = files.AddStandardOutput();
    } catch (const raumsonde::OutputError& e) {
        failAll(e.what());
    }
    // Drawn only when asked for: a CSV-only run spends nothing on pictures.
    std::optional<raumsonde::HeadlessCharts> charts;
    if (orbitOut || velocityOut) charts.emplace();

    files.Write(*csvOut, std::string(raumsonde::kCsvHeader) + '\n');
    ProgressBar progress(isatty(STDERR_FILENO) == 1);
    raumsonde::HeadlessSummary summary;
    try {
        summary = raumsonde::RunHeadless(
            options,
            [&files, &csvOut](const std::string& line) {
                files.Write(*csvOut, line);
                files.Write(*csvOut, "\n");
            },
            [&progress](double fraction) { progress.Update(fraction); }, charts ? &*charts : nullptr);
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
        if (handle && !picture->save(files.Device(*handle), "PNG") && !files.Failed(*handle)) {
            failAll("Das Bild kann nicht als PNG kodiert werden.");
        }
    }
    try {
        files.CommitAll();
    } catch (const raumsonde::OutputError& e) {
        Fail(std::string(e.what()));
    }
    std::fprintf(stderr, "%s\n", raumsonde::SummaryLine(summary).c_str());
    return 0;
}
