#include "command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace raumsonde {

std::optional<double> ParseZoom(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
    QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double zoom = t.toDouble(&ok);
    if (!ok || zoom < kMinZoom || zoom > kMaxZoom) return std::nullopt;
    return zoom;
}

double FittingZoom(double requested, QSizeF available, double titleBar) {
    // The info page spans 8 to 1008 across and 8 to 713 down; the same
    // margin on the far sides.
    constexpr double kDesignedWidth = 1016;
    constexpr double kDesignedHeight = 721;
    const double fit = std::min(available.width() / kDesignedWidth, (available.height() - titleBar) / kDesignedHeight);
    const double zoom = std::min(requested, std::floor(fit * 100) / 100);
    return std::max(zoom, kMinZoom);
}

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments, const QString& zoomEnvironment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simuliert den Flug einer Raumsonde von der Erde ins äußere Sonnensystem (Fenster).\n"
        "Der Zoom vergrößert das ganze Fenster für Beamer und große Bildschirme: Bedienelemente,\n"
        "Schrift und Bilder gemeinsam. Ohne --zoom gilt die Umgebungsvariable RAUMSONDE_ZOOM."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Diese Hilfe anzeigen."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Die Version anzeigen."));
    const QCommandLineOption zoom(QStringLiteral("zoom"),
                                  QStringLiteral("Fenster um den Faktor F vergrößern, F von 1 bis 4 (etwa 1,5 oder "
                                                 "2; Dezimaltrennzeichen \",\" oder \".\"), höchstens so weit, wie "
                                                 "der Bildschirm Platz bietet. Vorgabe: 1."),
                                  QStringLiteral("F"));
    parser.addOptions({help, version, zoom});

    WindowCommandLine line;
    const auto fail = [&line](const QString& message) {
        line.What = WindowCommandLine::Action::Fail;
        line.Text = message;
        return line;
    };
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        return fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    if (parser.isSet(help)) {
        line.What = WindowCommandLine::Action::Help;
        line.Text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.What = WindowCommandLine::Action::Version;
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unerwartetes Argument: %1").arg(parser.positionalArguments().first()));

    const auto badZoom = [&fail](const QString& value, const QString& where) {
        return fail(QStringLiteral("Ungültiger Zoomfaktor '%1' (%2): erlaubt sind Zahlen von 1 bis 4, etwa 1,5 oder 2.")
                        .arg(value, where));
    };
    if (parser.isSet(zoom)) {
        line.Zoom = ParseZoom(parser.value(zoom));
        if (!line.Zoom) return badZoom(parser.value(zoom), QStringLiteral("--zoom"));
    } else if (!zoomEnvironment.isEmpty()) {
        line.Zoom = ParseZoom(zoomEnvironment);
        if (!line.Zoom) return badZoom(zoomEnvironment, QStringLiteral("RAUMSONDE_ZOOM"));
    }
    return line;
}

}  // namespace raumsonde
