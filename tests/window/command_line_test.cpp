// The window program's command line: what it does with each argument list
// and RAUMSONDE_ZOOM, before any window exists.
#include <QCoreApplication>
#include <QtTest>

#include "command_line.h"

using raumsonde::ParseWindowCommandLine;
using raumsonde::WindowCommandLine;
using Action = WindowCommandLine::Action;

Q_DECLARE_METATYPE(Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void fitToScreen_data();
    void fitToScreen();
};

void CommandLineTest::decide_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("zoom");  // 0: none
    QTest::addColumn<QString>("text");  // the message, or a part of the help

    const auto row = [](const char* name, QStringList args, const char* env, Action action, double zoom,
                        const char* text = "") {
        args.prepend(QStringLiteral("raumsonde"));
        QTest::newRow(name) << args << QString::fromUtf8(env) << action << zoom << QString::fromUtf8(text);
    };
    const auto bad = [&row](const char* name, QStringList args, const char* env, const char* value, const char* where) {
        const QString text = QStringLiteral("Ungültiger Zoomfaktor '%1' (%2): erlaubt sind Zahlen von 1 bis 4, etwa 1,5 oder 2.")
                                 .arg(QString::fromUtf8(value), QString::fromLatin1(where));
        row(name, args, env, Action::Fail, 0, text.toUtf8().constData());
    };
    row("nothing", {}, "", Action::Run, 0);
    row("zoom 2", {"--zoom", "2"}, "", Action::Run, 2);
    row("zoom=1.5", {"--zoom=1.5"}, "", Action::Run, 1.5);
    row("zoom 1,5 with a decimal comma", {"--zoom", "1,5"}, "", Action::Run, 1.5);
    row("zoom 1, the lower end", {"--zoom", "1"}, "", Action::Run, 1);
    row("zoom 4.0, the upper end", {"--zoom", "4.0"}, "", Action::Run, 4);
    row("zoom 3.25", {"--zoom", "3.25"}, "", Action::Run, 3.25);
    bad("zoom just above 4", {"--zoom", "4.0001"}, "", "4.0001", "--zoom");
    bad("zoom below 1", {"--zoom", "0.5"}, "", "0.5", "--zoom");
    bad("zoom 0", {"--zoom", "0"}, "", "0", "--zoom");
    bad("negative zoom", {"--zoom", "-2"}, "", "-2", "--zoom");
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
    bad("empty zoom", {"--zoom="}, "", "", "--zoom");
    row("zoom without a value", {"--zoom"}, "", Action::Fail, 0, "Ungültige Befehlszeile: ");
    row("environment 2", {}, "2", Action::Run, 2);
    row("environment 1,5", {}, "1,5", Action::Run, 1.5);
    row("environment with blanks", {}, " 2 ", Action::Run, 2);
    bad("environment not a number", {}, "groß", "groß", "RAUMSONDE_ZOOM");
    bad("environment too large", {}, "9", "9", "RAUMSONDE_ZOOM");
    row("option wins over the environment", {"--zoom", "1.5"}, "3", Action::Run, 1.5);
    row("option wins over a bad environment", {"--zoom", "2"}, "abc", Action::Run, 2);
    bad("a bad option is not saved by the environment", {"--zoom", "9"}, "2", "9", "--zoom");
    row("help", {"--help"}, "", Action::Help, 0, "--zoom <F>");
    row("help names the environment", {"-h"}, "", Action::Help, 0, "RAUMSONDE_ZOOM");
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
    const WindowCommandLine line = ParseWindowCommandLine(arguments, environment);
    QCOMPARE(line.What, action);
    if (zoom > 0) {
        QVERIFY(line.Zoom);
        QCOMPARE(*line.Zoom, zoom);
    } else {
        QVERIFY(!line.Zoom);
    }
    if (action == Action::Fail && !text.endsWith(QLatin1Char(' '))) QCOMPARE(line.Text, text);
    else QVERIFY2(line.Text.contains(text), qPrintable(line.Text));
}

void CommandLineTest::fitToScreen_data() {
    QTest::addColumn<double>("requested");
    QTest::addColumn<QSizeF>("available");  // the screen's free area, unscaled
    QTest::addColumn<double>("zoom");
    // The designed window with its margin is 1016 × 721, plus 40 for the title bar.
    QTest::newRow("200 % on a 1920 × 1080 projector") << 2.0 << QSizeF(1920, 1080) << 1.44;
    QTest::newRow("150 % on a 1920 × 1080 projector") << 1.5 << QSizeF(1920, 1080) << 1.44;
    QTest::newRow("1.4 fits 1920 × 1080 as asked") << 1.4 << QSizeF(1920, 1080) << 1.4;
    QTest::newRow("200 % with a 48-px panel at 1920 × 1080") << 2.0 << QSizeF(1920, 1032) << 1.37;
    QTest::newRow("200 % on 2560 × 1440") << 2.0 << QSizeF(2560, 1440) << 1.94;
    QTest::newRow("200 % on 4K") << 2.0 << QSizeF(3840, 2160) << 2.0;
    QTest::newRow("400 % on 4K: the width decides") << 4.0 << QSizeF(3840, 2160) << 2.94;
    QTest::newRow("a narrow screen: the width decides") << 2.0 << QSizeF(1280, 1600) << 1.25;
    QTest::newRow("exactly enough for 2") << 2.0 << QSizeF(2032, 1482) << 2.0;
    QTest::newRow("one pixel short of 2") << 2.0 << QSizeF(2032, 1481) << 1.99;
    QTest::newRow("150 % on 1366 × 768: no room") << 1.5 << QSizeF(1366, 768) << 1.0;
    QTest::newRow("a screen smaller than the design stays at 1") << 2.0 << QSizeF(800, 600) << 1.0;
    QTest::newRow("an odd factor that fits stays as it is") << 1.237 << QSizeF(3840, 2160) << 1.237;
}

void CommandLineTest::fitToScreen() {
    QFETCH(double, requested);
    QFETCH(QSizeF, available);
    QFETCH(double, zoom);
    QCOMPARE(raumsonde::FittingZoom(requested, available), zoom);
}

QTEST_GUILESS_MAIN(CommandLineTest)

#include "command_line_test.moc"
