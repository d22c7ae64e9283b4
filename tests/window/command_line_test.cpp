// The window program's command line: what it does with each argument list
// and RAUMSONDE_ZOOM, before any window exists.
#include <QCoreApplication>
#include <QtTest>

#include "command_line.h"

using raumsonde::ParseWindowCommandLine;
using raumsonde::WindowCommandLine;
using Action = WindowCommandLine::Action;

// Registers the enum with Qt's meta-type system, which QTest::addColumn<Action> and QFETCH need in
// order to store it in the data table and fetch it back.
Q_DECLARE_METATYPE(Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills the rows on which QtTest then runs the slot of the same name, once per
    // row.
    void decide_data();
    void decide();
    void chooseZoom_data();
    void chooseZoom();
};

void CommandLineTest::decide_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("zoom");  // 0: none
    QTest::addColumn<QString>("text");  // the message, or a part of the help
    QTest::addColumn<QString>("note");  // the note on a setting left aside

    // Builds one row. The arguments are given without the program name, and "raumsonde" is
    // prepended so each list looks like a full argv. The text and note default to empty.
    const auto row = [](const char* name, QStringList args, const char* env, Action action, double zoom,
                        const char* text = "", const QString& note = {}) {
        args.prepend(QStringLiteral("raumsonde"));
        QTest::newRow(name) << args << QString::fromUtf8(env) << action << zoom << QString::fromUtf8(text) << note;
    };
    // A rejected --zoom value ends in Fail, with no zoom and no note. The exact message quotes the
    // value and names the option it came from, so a row's value must repeat what it put on the
    // command line.
    const auto bad = [&row](const char* name, QStringList args, const char* env, const char* value, const char* where) {
        const QString text = QStringLiteral("Ungültiger Zoomfaktor '%1' (%2): erlaubt sind Zahlen von 1 bis 4, etwa 2 oder 3.")
                                 .arg(QString::fromUtf8(value), QString::fromLatin1(where));
        row(name, args, env, Action::Fail, 0, text.toUtf8().constData());
    };
    // A bad environment value: the window opens unzoomed, with this note.
    const auto ignored = [&row](const char* name, QStringList args, const char* value) {
        const QString note = QStringLiteral("Hinweis: Ungültiger Zoomfaktor '%1' in der Umgebungsvariablen "
                                            "RAUMSONDE_ZOOM bleibt unbeachtet; erlaubt sind Zahlen von 1 bis 4, "
                                            "etwa 2 oder 3. Das Fenster öffnet ohne Zoom.")
                                 .arg(QString::fromUtf8(value));
        // The bad value is passed as the environment string, so the note quotes it back unchanged.
        row(name, args, value, Action::Run, 0, "", note);
    };
    row("nothing", {}, "", Action::Run, 0);
    row("zoom 2", {"--zoom", "2"}, "", Action::Run, 2);
    row("zoom=1.5", {"--zoom=1.5"}, "", Action::Run, 1.5);
    // A comma is read as a decimal separator just like a point: "1,5" gives 1.5.
    row("zoom 1,5 with a decimal comma", {"--zoom", "1,5"}, "", Action::Run, 1.5);
    row("zoom 1, the lower end", {"--zoom", "1"}, "", Action::Run, 1);
    // The range is closed at both ends: 1 and 4.0 run, while 4.0001 fails.
    row("zoom 4.0, the upper end", {"--zoom", "4.0"}, "", Action::Run, 4);
    row("zoom 3.25", {"--zoom", "3.25"}, "", Action::Run, 3.25);
    bad("zoom just above 4", {"--zoom", "4.0001"}, "", "4.0001", "--zoom");
    bad("zoom below 1", {"--zoom", "0.5"}, "", "0.5", "--zoom");
    bad("zoom 0", {"--zoom", "0"}, "", "0", "--zoom");
    bad("negative zoom", {"--zoom", "-2"}, "", "-2", "--zoom");
    // Only plain digits with at most one separator between digits pass. A sign, a unit, a percent,
    // an exponent, nan, inf, a leading or trailing separator, two separators and full-width digits
    // all fail with the same message.
    bad("zoom with a plus", {"--zoom", "+2"}, "", "+2", "--zoom");
    bad("zoom with a unit", {"--zoom", "2x"}, "", "2x", "--zoom");
    bad("zoom in percent", {"--zoom", "200%"}, "", "200%", "--zoom");
    bad("zoom with an exponent", {"--zoom", "1e0"}, "", "1e0", "--zoom");
    bad("zoom nan", {"--zoom", "nan"}, "", "nan", "--zoom");
    bad("zoom inf", {"--zoom", "inf"}, "", "inf", "--zoom");
    bad("zoom without digits before the point", {"--zoom", ",5"}, "", ",5", "--zoom");
    bad("zoom ending in a point", {"--zoom", "2."}, "", "2.", "--zoom");
    bad("zoom with two points", {"--zoom", "1.5.0"}, "", "1.5.0", "--zoom");
    bad("zoom with a thousands separator", {"--zoom", "1.000,5"}, "", "1.000,5", "--zoom");
    bad("zoom in wide digits", {"--zoom", "２"}, "", "２", "--zoom");
    // An empty value after "=" is reported like any other bad value, with empty quotes. A --zoom
    // with no value at all instead fails as a malformed command line in the row below.
    bad("empty zoom", {"--zoom="}, "", "", "--zoom");
    // This text ends in a space, so decide checks it only as a part of the message and leaves the
    // rest open.
    row("zoom without a value", {"--zoom"}, "", Action::Fail, 0, "Ungültige Befehlszeile: ");
    row("environment 2", {}, "2", Action::Run, 2);
    row("environment 1,5", {}, "1,5", Action::Run, 1.5);
    // Blanks around the environment value are dropped before it is read.
    row("environment with blanks", {}, " 2 ", Action::Run, 2);
    ignored("environment not a number", {}, "groß");
    ignored("environment too large", {}, "9");
    ignored("environment in percent, as a menu would say it", {}, "150%");
    ignored("environment with a unit", {}, "2x");
    // With --version the environment is not read, so its bad value brings no note.
    row("version with a bad environment: not looked at", {"--version"}, "abc", Action::Version, 0);
    // A given --zoom decides alone. The environment is then neither used nor noted, whether it is
    // good or bad, and it cannot replace a bad option.
    row("option wins over the environment", {"--zoom", "1.5"}, "3", Action::Run, 1.5);
    row("option wins over a bad environment", {"--zoom", "2"}, "abc", Action::Run, 2);
    bad("a bad option is not saved by the environment", {"--zoom", "9"}, "2", "9", "--zoom");
    bad("a bad option stays an error beside a bad environment", {"--zoom", "2x"}, "2x", "2x", "--zoom");
    row("help", {"--help"}, "", Action::Help, 0, "--zoom <F>");
    row("help names the environment", {"-h"}, "", Action::Help, 0, "RAUMSONDE_ZOOM");
    // --help wins even after a zoom that would fail, so help is decided before the zoom value is
    // judged.
    row("help before a bad zoom", {"--zoom", "9", "--help"}, "", Action::Help, 0, "Fenster um den Faktor F");
    row("version", {"--version"}, "", Action::Version, 0);
    row("version short", {"-v"}, "", Action::Version, 0);
    row("unknown option", {"--zoom", "2", "--vollbild"}, "", Action::Fail, 0, "Unbekannte Option: vollbild");
    row("a file name", {"flug.csv"}, "", Action::Fail, 0, "Unerwartetes Argument: flug.csv");
}

void CommandLineTest::decide() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(Action, action);
    QFETCH(double, zoom);
    QFETCH(QString, text);
    QFETCH(QString, note);
    // The environment arrives as a plain string, so each row sets it without touching the process
    // environment.
    const WindowCommandLine line = ParseWindowCommandLine(arguments, environment);
    QCOMPARE(line.Note, note);
    QCOMPARE(line.What, action);
    // A zoom of 0 in a row means the result must carry no zoom at all. Any positive value must be
    // present and equal.
    if (zoom > 0) {
        QVERIFY(line.Zoom);
        QCOMPARE(*line.Zoom, zoom);
    } else {
        QVERIFY(!line.Zoom);
    }
    // Fail rows with a full message are compared exactly. A Fail prefix ending in a space, and the
    // Help fragments, are checked with contains(). Run and Version rows have an empty text, which
    // every string contains, so their text goes unchecked.
    if (action == Action::Fail && !text.endsWith(QLatin1Char(' '))) QCOMPARE(line.Text, text);
    else QVERIFY2(line.Text.contains(text), qPrintable(line.Text));
}

void CommandLineTest::chooseZoom_data() {
    QTest::addColumn<double>("requested");
    QTest::addColumn<QSizeF>("available");  // the screen's free area, unscaled
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("note");
    // The designed window with its margin is 1016 × 721, plus 40 for the title bar.
    const QString tooLarge = QStringLiteral("Hinweis: Zoom %1 ist zu groß für diesen Bildschirm (%2); das Fenster öffnet mit Zoom %3.");
    // A fractional request is rounded down to a whole factor. When that factor fits, the rounding
    // note stands alone, as with 2,5 on 4K giving 2. Notes write the requested number with a
    // decimal comma.
    const QString rounded = QStringLiteral("Hinweis: Zoom %1 wird auf %2 abgerundet: nur bei ganzen Faktoren werden alle Bildpunkte der Bilder gleich groß.");
    const QString tooSmall = QStringLiteral("Hinweis: Dieser Bildschirm (%1) ist zu klein für das ganze Fenster; es ist %2 abgeschnitten.%3");
    const QString rises = QStringLiteral(" Die Schaltfläche „Simulation“ rückt auf der Infoseite nach oben.");
    // At 2, the needed height of 2 × 721 + 40 = 1482 exceeds 1080, so the largest whole factor
    // that fits, 1, is used.
    QTest::newRow("200 % on a 1920 × 1080 projector") << 2.0 << QSizeF(1920, 1080) << 1
                                                       << tooLarge.arg(QStringLiteral("2"), QStringLiteral("1920 × 1080"), QStringLiteral("1"));
    QTest::newRow("1,5 fits 1920 × 1080 only as 1") << 1.5 << QSizeF(1920, 1080) << 1
                                                    << rounded.arg(QStringLiteral("1,5"), QStringLiteral("1"));
    QTest::newRow("200 % on 2560 × 1440") << 2.0 << QSizeF(2560, 1440) << 1
                                          << tooLarge.arg(QStringLiteral("2"), QStringLiteral("2560 × 1440"), QStringLiteral("1"));
    QTest::newRow("200 % on 4K") << 2.0 << QSizeF(3840, 2160) << 2 << QString();
    // At 3, the width of 3048 fits within 3840, but the height of 3 × 721 + 40 = 2203 exceeds
    // 2160, so 2 is the largest factor that fits.
    QTest::newRow("400 % on 4K: the height decides") << 4.0 << QSizeF(3840, 2160) << 2
                                                      << tooLarge.arg(QStringLiteral("4"), QStringLiteral("3840 × 2160"), QStringLiteral("2"));
    QTest::newRow("2,5 on 4K: rounded down") << 2.5 << QSizeF(3840, 2160) << 2
                                             << rounded.arg(QStringLiteral("2,5"), QStringLiteral("2"));
    QTest::newRow("3 on a 5K screen") << 3.0 << QSizeF(5120, 2880) << 3 << QString();
    // The width needed at 2, 2032, exceeds 2000 while the height is ample, so the factor drops to
    // 1.
    QTest::newRow("a narrow screen: the width decides") << 2.0 << QSizeF(2000, 3000) << 1
                                                        << tooLarge.arg(QStringLiteral("2"), QStringLiteral("2000 × 3000"), QStringLiteral("1"));
    // Width scales fully and the title bar does not: 2 × 1016 = 2032 and 2 × 721 + 40 = 1482, so
    // this size fits exactly and one pixel less fails.
    QTest::newRow("exactly enough for 2") << 2.0 << QSizeF(2032, 1482) << 2 << QString();
    QTest::newRow("one pixel short of 2") << 2.0 << QSizeF(2032, 1481) << 1
                                          << tooLarge.arg(QStringLiteral("2"), QStringLiteral("2032 × 1481"), QStringLiteral("1"));
    QTest::newRow("1 on 1366 × 768: it fits") << 1.0 << QSizeF(1366, 768) << 1 << QString();
    QTest::newRow("exactly enough for 1") << 1.0 << QSizeF(1016, 761) << 1 << QString();
    // Even at zoom 1, the height of 761 exceeds 720, and no smaller factor exists, so the window
    // is cut at the bottom. A cut bottom adds the sentence about the button moving up; a cut at
    // the right, as in the next row, adds nothing.
    QTest::newRow("1 on 1280 × 720: the info page is cut") << 1.0 << QSizeF(1280, 720) << 1
                                                           << tooSmall.arg(QStringLiteral("1280 × 720"), QStringLiteral("unten"), rises);
    QTest::newRow("1 on 1000 × 900: cut at the right") << 1.0 << QSizeF(1000, 900) << 1
                                                       << tooSmall.arg(QStringLiteral("1000 × 900"), QStringLiteral("rechts"), QString());
    // When both notes apply, they are joined by one newline, with the zoom note first.
    QTest::newRow("2 on 800 × 600: stays at 1, cut twice")
        << 2.0 << QSizeF(800, 600) << 1
        << tooLarge.arg(QStringLiteral("2"), QStringLiteral("800 × 600"), QStringLiteral("1")) + QLatin1Char('\n') +
               tooSmall.arg(QStringLiteral("800 × 600"), QStringLiteral("unten und rechts"), rises);
}

// ChooseZoom returns a whole factor and a note. In every row with an empty note, the request is
// used as given.
void CommandLineTest::chooseZoom() {
    QFETCH(double, requested);
    QFETCH(QSizeF, available);
    QFETCH(int, zoom);
    QFETCH(QString, note);
    const raumsonde::ZoomChoice choice = raumsonde::ChooseZoom(requested, available);
    QCOMPARE(choice.Zoom, zoom);
    QCOMPARE(choice.Note, note);
}

// Runs under a QCoreApplication with no GUI, since parsing the command line and choosing a zoom
// need no window.
QTEST_GUILESS_MAIN(CommandLineTest)

#include "command_line_test.moc"
