// raumsonde-sim: one run of the probe without a window, its samples as CSV.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QSaveFile>

#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

#include "errors.h"
#include "headless_run.h"

namespace {

constexpr int kExitBadInput = 2;

struct Preset {
    const char* SpeedText;
    bool JupiterOn;
};
// The five launch scenarios, in the window's order.
constexpr Preset kPresets[] = {
    {"16260", true},   // Erde --> Pluto (mit J- swing-by)
    {"16260", false},  // Erde --> Pluto (ohne swing-by)
    {"16132", false},  // Fluchtgeschwindigkeit Sonne
    {"15661", false},  // Hohmann-Transfer --> Pluto
    {"13670", false},  // Hohmann-Transfer --> Jupiter
};

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::exit(kExitBadInput);
}

char LocaleDecimalSeparator() {
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raumsonde-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rechnet einen Flug der Raumsonde ohne Fenster bis zum Ende (100 Jahre) und gibt jede\n"
        "Probe (alle 6000 Schritte) als CSV-Zeile aus; am Ende eine Zusammenfassung auf stderr."));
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
    parser.addOptions({presetOption, speedOption, jupiterOption, noJupiterOption, separatorOption, maxStepsOption,
                       outputOption});

    if (!parser.parse(QCoreApplication::arguments())) {
        if (!parser.unknownOptionNames().isEmpty()) {
            Fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        }
        Fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("Unerwartetes Argument: %1").arg(parser.positionalArguments().first()));
    }

    raumsonde::HeadlessOptions options;
    int presetIndex = 1;
    if (parser.isSet(presetOption)) {
        bool ok = false;
        presetIndex = parser.value(presetOption).toInt(&ok);
        if (!ok || presetIndex < 1 || presetIndex > 5) {
            Fail(QStringLiteral("Ungültiges Startszenario '%1': erlaubt sind 1 bis 5.").arg(parser.value(presetOption)));
        }
    }
    options.SpeedText = kPresets[presetIndex - 1].SpeedText;
    options.JupiterOn = kPresets[presetIndex - 1].JupiterOn;
    if (parser.isSet(speedOption)) options.SpeedText = parser.value(speedOption).toStdString();
    if (parser.isSet(jupiterOption) && parser.isSet(noJupiterOption)) {
        Fail(QStringLiteral("--jupiter und --no-jupiter schließen einander aus."));
    }
    if (parser.isSet(jupiterOption)) options.JupiterOn = true;
    if (parser.isSet(noJupiterOption)) options.JupiterOn = false;
    options.DecimalSeparator = LocaleDecimalSeparator();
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

    // The file appears only when the run is complete: a temporary file beside
    // it is renamed into place by commit(), and removed on any failure.
    std::optional<QSaveFile> outputFile;
    if (parser.isSet(outputOption)) {
        outputFile.emplace(parser.value(outputOption));
        if (!outputFile->open(QIODevice::WriteOnly)) {
            Fail(QStringLiteral("Ausgabedatei '%1' kann nicht geschrieben werden: %2")
                     .arg(parser.value(outputOption), outputFile->errorString()));
        }
    }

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
            [&progress](double fraction) { progress.Update(fraction); });
    } catch (const raumsonde::SimError& e) {
        progress.Finish();
        if (outputFile) outputFile->cancelWriting();
        Fail(QString::fromUtf8(e.what()));
    }
    progress.Finish();

    if (outputFile) {
        if (outputFile->write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
            !outputFile->commit()) {
            Fail(QStringLiteral("Ausgabedatei '%1' kann nicht geschrieben werden: %2")
                     .arg(parser.value(outputOption), outputFile->errorString()));
        }
    } else if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
        Fail(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
    }
    std::fprintf(stderr, "%s\n", raumsonde::SummaryLine(summary).c_str());
    return 0;
}
