// raumsonde-sim: one run of the probe without a window, its samples as CSV.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>

#include "decimal_separator.h"
#include "errors.h"
#include "headless_run.h"
#include "presets.h"
#include "qt_german.h"
#include "sweep_command.h"
#include "version.h"

namespace {

constexpr int kExitBadInput = 2;

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::exit(kExitBadInput);
}

// Writing the orbit names needs a GUI application; a CSV-only run keeps the
// plain core application and loads no platform plugin. Decided before the
// parser runs, since the application object has to exist first.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char* argv[]) {
    bool pictures = false;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        for (const std::string_view name : {"--orbit-png", "--velocity-png", "--plot"}) {
            if (arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=')) pictures = true;
        }
    }
    if (!pictures) return std::make_unique<QCoreApplication>(argc, argv);
    // No display is needed for pictures: draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// A file that appears only when complete: QSaveFile writes a temporary file
// beside it and renames it into place at Commit(), or drops it. A device or
// pipe (/dev/null, a FIFO) is written straight through instead: renaming
// over it would put a plain file in place of the device.
class OutputFile {
public:
    explicit OutputFile(const QString& path) : path_(path) {
        const QFileInfo target(path);
        if (target.exists() && !target.isFile() && !target.isDir()) {
            file_ = std::make_unique<QFile>(path);
        } else {
            auto save = std::make_unique<QSaveFile>(path);
            save_ = save.get();
            file_ = std::move(save);
        }
    }
    const QString& Path() const { return path_; }
    QIODevice* Device() { return file_.get(); }
    QString ErrorText() const { return file_->errorString(); }
    bool Open() { return file_->open(QIODevice::WriteOnly); }
    bool Write(const std::string& data) {
        return file_->write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size());
    }
    bool Commit() { return save_ ? save_->commit() : file_->flush(); }
    // Drops what was written. Destroying the QSaveFile is what removes its
    // temporary file, and the caller exits through std::exit, which runs no
    // destructors: where the filesystem has no unnamed temporary files (NFS,
    // vfat) a "name.XXXXXX" would be left beside the target otherwise.
    void Discard() {
        if (save_) save_->cancelWriting();
        save_ = nullptr;
        file_.reset();
    }

private:
    QString path_;
    std::unique_ptr<QFileDevice> file_;
    QSaveFile* save_ = nullptr;
};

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
// each appearing only when complete; an interrupted sweep leaves none.
int RunSweepMode(const QCommandLineParser& parser, raumsonde::SweepMode mode,
                 const raumsonde::HeadlessOptions& options) {
    std::optional<OutputFile> outputFile, plotPng;
    const auto discardAll = [&] {
        for (std::optional<OutputFile>* file : {&outputFile, &plotPng}) {
            if (*file) (*file)->Discard();
        }
    };
    const auto failWriting = [&](OutputFile& file, const char* kind) {
        const QString message = QStringLiteral("%1 '%2' kann nicht geschrieben werden: %3")
                                    .arg(QString::fromUtf8(kind), file.Path(), file.ErrorText());
        discardAll();
        Fail(message);
    };
    for (const auto& [name, file, kind] : {std::tuple{"output", &outputFile, "Ausgabedatei"},
                                           std::tuple{"plot", &plotPng, "Bilddatei"}}) {
        if (!parser.isSet(QString::fromLatin1(name))) continue;
        file->emplace(parser.value(QString::fromLatin1(name)));
        if (!(*file)->Open()) failWriting(**file, kind);
    }
    raumsonde::SweepProducts products;
    try {
        products = raumsonde::RunSweepCommand(parser, mode, options);
    } catch (const raumsonde::SweepError& e) {
        discardAll();
        Fail(QString::fromUtf8(e.what()));
    }
    if (products.Signal != 0) {
        discardAll();
        std::fprintf(stderr, "%s\n", products.Note.c_str());
        return 128 + products.Signal;
    }
    if (plotPng && !products.Plot->save(plotPng->Device(), "PNG")) failWriting(*plotPng, "Bilddatei");
    if (outputFile) {
        if (!outputFile->Write(products.Csv)) failWriting(*outputFile, "Ausgabedatei");
    } else if (std::fwrite(products.Csv.data(), 1, products.Csv.size(), stdout) != products.Csv.size() ||
               std::fflush(stdout) != 0) {
        discardAll();
        Fail(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
    }
    for (const auto& [file, kind] : {std::pair{&plotPng, "Bilddatei"}, std::pair{&outputFile, "Ausgabedatei"}}) {
        if (*file && !(*file)->Commit()) failWriting(**file, kind);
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
    parser.addHelpOption();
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

    if (!parser.parse(QCoreApplication::arguments())) {
        if (!parser.unknownOptionNames().isEmpty()) {
            Fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        }
        Fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
    raumsonde::SweepMode sweepMode = raumsonde::SweepMode::None;
    try {
        sweepMode = raumsonde::SweepModeOf(parser);
    } catch (const raumsonde::SweepError& e) {
        Fail(QString::fromUtf8(e.what()));
    }
    if (!parser.positionalArguments().isEmpty() && sweepMode != raumsonde::SweepMode::Merge) {
        Fail(QStringLiteral("Unerwartetes Argument: %1").arg(parser.positionalArguments().first()));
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
    if (parser.isSet(speedOption)) options.SpeedText = parser.value(speedOption).toStdString();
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

    // The files appear only when the run is complete: each is opened now, so
    // a bad path fails before the run, and renamed into place only once
    // everything has been written.
    std::optional<OutputFile> outputFile, orbitPng, velocityPng;
    const auto discardAll = [&] {
        for (std::optional<OutputFile>* file : {&outputFile, &orbitPng, &velocityPng}) {
            if (*file) (*file)->Discard();
        }
    };
    const auto failWriting = [&](OutputFile& file, const char* kind) {
        const QString message = QStringLiteral("%1 '%2' kann nicht geschrieben werden: %3")
                                    .arg(QString::fromUtf8(kind), file.Path(), file.ErrorText());
        discardAll();
        Fail(message);
    };
    constexpr const char* kCsvFile = "Ausgabedatei";
    constexpr const char* kPictureFile = "Bilddatei";
    for (const auto& [option, file, kind] : {std::tuple{&outputOption, &outputFile, kCsvFile},
                                             std::tuple{&orbitPngOption, &orbitPng, kPictureFile},
                                             std::tuple{&velocityPngOption, &velocityPng, kPictureFile}}) {
        if (!parser.isSet(*option)) continue;
        file->emplace(parser.value(*option));
        if (!(*file)->Open()) failWriting(**file, kind);
    }
    // Drawn only when asked for: a CSV-only run spends nothing on pictures.
    std::optional<raumsonde::HeadlessCharts> charts;
    if (orbitPng || velocityPng) charts.emplace();

    std::string csv = raumsonde::kCsvHeader;
    csv += '\n';
    ProgressBar progress(isatty(STDERR_FILENO) == 1);
    raumsonde::HeadlessSummary summary;
    try {
        summary = raumsonde::RunHeadless(
            options,
            [&csv](const std::string& line) {
                csv += line;
                csv += '\n';
            },
            [&progress](double fraction) { progress.Update(fraction); }, charts ? &*charts : nullptr);
    } catch (const raumsonde::SimError& e) {
        progress.Finish();
        discardAll();
        Fail(QString::fromUtf8(e.what()));
    }
    progress.Finish();

    // The pictures as they stand when the run ends: trail, orbit names, curves.
    if (orbitPng && !charts->Orbit.Picture().save(orbitPng->Device(), "PNG")) failWriting(*orbitPng, kPictureFile);
    if (velocityPng && !charts->Velocity.Picture().save(velocityPng->Device(), "PNG")) {
        failWriting(*velocityPng, kPictureFile);
    }
    if (outputFile) {
        if (!outputFile->Write(csv)) failWriting(*outputFile, kCsvFile);
    } else if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
        discardAll();
        Fail(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
    }
    for (const auto& [file, kind] : {std::pair{&orbitPng, kPictureFile}, std::pair{&velocityPng, kPictureFile},
                                     std::pair{&outputFile, kCsvFile}}) {
        if (*file && !(*file)->Commit()) failWriting(**file, kind);
    }
    std::fprintf(stderr, "%s\n", raumsonde::SummaryLine(summary).c_str());
    return 0;
}
