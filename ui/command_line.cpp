/*
 * Turns the window program's arguments and the RAUMSONDE_ZOOM value into an action, an optional
 * zoom and German notes, and separately picks the zoom the window actually opens with.
 * ParseWindowCommandLine checks in a fixed order (parse errors, help, version, stray arguments,
 * then the zoom), so an earlier case wins over a later one. Both zoom sources go through
 * ParseZoom. ChooseZoom then takes that zoom and the screen's free area, reduces it to a whole
 * factor that fits, and explains any change in its notes.
 */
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
    // Both bounds are inclusive: "4" and "4.0" pass, "4.5" and "0.5" give nothing.
    if (!ok || zoom < kMinZoom || zoom > kMaxZoom) return std::nullopt;
    return zoom;
}

namespace {

// The info page spans 8 to 1008 across and 8 to 713 down; the same margin
// on the far sides.
constexpr double kDesignedWidth = 1016;
constexpr double kDesignedHeight = 721;

// Up to six significant digits with a decimal comma: 2.5 becomes "2,5".
QString GermanNumber(double v) { return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')); }

}  // namespace

ZoomChoice ChooseZoom(double requested, QSizeF available, double titleBar) {
    // Example: a free area of 2560 × 1400 with a 40-px title bar gives min(2560/1016 ≈ 2.52,
    // 1360/721 ≈ 1.89) ≈ 1.89, so fitting is 1.
    const double fit = std::min(available.width() / kDesignedWidth, (available.height() - titleBar) / kDesignedHeight);
    // A tiny tolerance: a screen of exactly the needed size must not lose a
    // factor to the rounding of the quotient.
    const int fitting = static_cast<int>(std::floor(fit + 1e-9));
    const int whole = static_cast<int>(std::floor(requested));
    ZoomChoice choice;
    // The screen's limit and the whole part of the request give the smaller factor, never below 1:
    // asking for 2.5 on that screen gives 1.
    choice.Zoom = std::max(static_cast<int>(kMinZoom), std::min(whole, fitting));
    QStringList notes;
    const QString screen = QStringLiteral("%1 × %2").arg(available.width()).arg(available.height());
    // The two notes exclude each other: "too large" when the screen cut the factor, otherwise
    // "rounded down" when only the fraction went (2.5 on a large screen opens at 2).
    if (choice.Zoom < whole) {
        notes << QStringLiteral("Hinweis: Zoom %1 ist zu groß für diesen Bildschirm (%2); das Fenster öffnet mit Zoom %3.")
                     .arg(GermanNumber(requested), screen)
                     .arg(choice.Zoom);
    } else if (choice.Zoom < requested) {
        notes << QStringLiteral("Hinweis: Zoom %1 wird auf %2 abgerundet: nur bei ganzen Faktoren werden alle "
                                "Bildpunkte der Bilder gleich groß.")
                     .arg(GermanNumber(requested))
                     .arg(choice.Zoom);
    }
    // fitting is 0 only when the designed window does not fit even at zoom 1; the note names the
    // cut side from which dimension falls short.
    if (fitting < kMinZoom) {
        const bool tooLow = available.height() - titleBar < kDesignedHeight;
        notes << QStringLiteral("Hinweis: Dieser Bildschirm (%1) ist zu klein für das ganze Fenster; es ist %2 "
                                "abgeschnitten.%3")
                     .arg(screen,
                          tooLow && available.width() < kDesignedWidth ? QStringLiteral("unten und rechts")
                          : tooLow                                     ? QStringLiteral("unten")
                                                                       : QStringLiteral("rechts"),
                          tooLow ? QStringLiteral(" Die Schaltfläche „Simulation“ rückt auf der Infoseite nach oben.")
                                 : QString());
    }
    choice.Note = notes.join(QLatin1Char('\n'));
    return choice;
}

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments, const QString& zoomEnvironment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simuliert den Flug einer Raumsonde von der Erde ins äußere Sonnensystem (Fenster).\n"
        "Der Zoom vergrößert das ganze Fenster für Beamer und große Bildschirme: Bedienelemente,\n"
        "Schrift und Bilder gemeinsam. Ohne --zoom gilt die Umgebungsvariable RAUMSONDE_ZOOM;\n"
        "ein ungültiger Wert darin bleibt mit einem Hinweis unbeachtet."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Diese Hilfe anzeigen."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Die Version anzeigen."));
    const QCommandLineOption zoom(QStringLiteral("zoom"),
                                  QStringLiteral("Fenster um den Faktor F vergrößern, F von 1 bis 4 (etwa 2 oder 3; "
                                                 "Nachkommastellen werden abgerundet, damit alle Bildpunkte gleich "
                                                 "groß bleiben), höchstens so weit, wie der Bildschirm Platz bietet. "
                                                 "Vorgabe: 1."),
                                  QStringLiteral("F"));
    parser.addOptions({help, version, zoom});

    WindowCommandLine line;
    // Marks the result as a failure and returns it with the message, so each error path is one
    // return.
    const auto fail = [&line](const QString& message) {
        line.What = WindowCommandLine::Action::Fail;
        line.Text = message;
        return line;
    };
    // An unknown option is named on its own; other parse errors, such as --zoom without a value,
    // use the parser's text.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(QStringLiteral("Unbekannte Option: %1").arg(parser.unknownOptionNames().first()));
        return fail(QStringLiteral("Ungültige Befehlszeile: %1").arg(parser.errorText()));
    }
    // Help and version are checked before the arguments and the zoom, so they win even over a bad
    // --zoom.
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

    const QString allowed = QStringLiteral("erlaubt sind Zahlen von 1 bis 4, etwa 2 oder 3.");
    // A set --zoom means the environment is never read; a bad one fails, while a bad
    // RAUMSONDE_ZOOM leaves Zoom empty and only adds a note.
    if (parser.isSet(zoom)) {
        line.Zoom = ParseZoom(parser.value(zoom));
        if (!line.Zoom)
            return fail(QStringLiteral("Ungültiger Zoomfaktor '%1' (--zoom): %2").arg(parser.value(zoom), allowed));
    } else if (!zoomEnvironment.isEmpty()) {
        line.Zoom = ParseZoom(zoomEnvironment);
        if (!line.Zoom)
            line.Note = QStringLiteral("Hinweis: Ungültiger Zoomfaktor '%1' in der Umgebungsvariablen RAUMSONDE_ZOOM "
                                       "bleibt unbeachtet; %2 Das Fenster öffnet ohne Zoom.")
                            .arg(zoomEnvironment, allowed);
    }
    return line;
}

}  // namespace raumsonde
