// The window as built: every control in its place, and what a run draws.
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include <string>
#include <vector>

#include "chart_image.h"
#include "chart_pictures.h"
#include "controls.h"
#include "form1.h"
#include "recorded_run.h"
#include "look.h"
#include "pictures.h"
#include "run_script.h"

using raumsonde::TForm1;
using raumsonde::testing::Samples;
using raumsonde::testing::Script;

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlTree_data();
    void controlTree();
    void stackingAndStartPage();
    void windowGeometry();
    void infoButtonStaysOnALowWindow();
    void titleAndErrorText_data();
    void titleAndErrorText();
    void runFromStartFillsReadoutsAndCharts();
    void markersOnTheScreen();
    void fullRunEndsOnTheHeadlessLastLine();
};

void LayoutTest::controlTree_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");  // width −1: a label sizes itself to its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");  // visible to the window (not hidden by itself or a parent)
    QTest::addColumn<bool>("enabled");

    const auto row = [](const char* name, const char* parent, QRect g, const char* text, bool shown = true) {
        QTest::newRow(name) << QString::fromLatin1(parent) << g << QString::fromUtf8(text) << shown << true;
    };
    const auto label = [&row](const char* name, const char* parent, int x, int y, const char* text) {
        row(name, parent, QRect(x, y, -1, -1), text);
    };
    row("Image1", "Form1", {8, 8, 1000, 500}, "");
    row("PaintBox1", "Form1", {8, 8, 1000, 500}, "");
    row("Panel1", "Form1", {10, 512, 505, 169}, "");
    row("Panel2", "Form1", {521, 512, 249, 169}, "");
    row("Panel3", "Form1", {777, 512, 231, 169}, "");
    row("Button8", "Form1", {1014, 470, 75, 25}, "Button8", false);
    row("panel_v", "Form1", {8, 8, 1000, 500}, "", false);
    row("Panel5", "Form1", {8, 8, 1000, 705}, "");

    label("Label2", "Panel1", 241, 16, "Startgeschwindigkeit");
    label("Label1", "Panel1", 311, 48, "m/s");
    row("Button5", "Panel1", {408, 16, 73, 25}, "Weiter", false);
    row("Edit1", "Panel1", {240, 40, 65, 24}, "16260");
    row("Button1", "Panel1", {240, 78, 97, 35}, "START");
    row("Button4", "Panel1", {408, 16, 73, 25}, "Pause");
    row("Button3", "Panel1", {408, 55, 73, 25}, "Neu");
    row("Button2", "Panel1", {408, 133, 73, 25}, "Ende");
    row("Button6", "Panel1", {408, 94, 73, 25}, "Info");
    row("CheckBox1", "Panel1", {240, 128, 137, 17}, "Jupiter wirksam");
    row("Panel4", "Panel1", {1, 1, 216, 167}, "");

    row("Shape2", "Panel4", {0, 0, 216, 167}, "");
    row("RadioButton3", "Panel4", {8, 16, 225, 17}, "Erde --> Pluto (mit J- swing-by)");
    row("RadioButton4", "Panel4", {8, 41, 201, 17}, "Erde --> Pluto (ohne swing-by)");
    row("RadioButton5", "Panel4", {8, 64, 201, 17}, "Fluchtgeschwindigkeit Sonne");
    row("RadioButton6", "Panel4", {8, 89, 185, 17}, "Hohmann-Transfer --> Pluto");
    row("RadioButton7", "Panel4", {8, 112, 193, 17}, "Hohmann-Transfer --> Jupiter");

    label("Label4", "Panel2", 16, 9, "Geschwindigkeit relativ zur Sonne");
    label("Label5", "Panel2", 211, 25, "m/s");
    label("Label6", "Panel2", 166, 101, "Jahre");
    label("Label9", "Panel2", 16, 123, "Entfernung (Sonne)");
    label("Label10", "Panel2", 167, 137, "AU");
    label("Label7", "Panel2", 16, 97, "Dauer");
    label("Label11", "Panel2", 16, 61, "Datum");
    row("Edit2", "Panel2", {140, 19, 65, 22}, "");
    row("Edit3", "Panel2", {96, 131, 64, 22}, "");
    row("Edit5", "Panel2", {96, 95, 64, 22}, "");
    row("Edit4", "Panel2", {96, 59, 30, 24}, "");
    row("Edit7", "Panel2", {132, 59, 30, 24}, "");
    row("Edit8", "Panel2", {168, 59, 45, 24}, "");

    row("Shape3", "Panel3", {10, 11, 209, 70}, "");
    row("Shape4", "Panel3", {96, 149, 135, 20}, "");
    label("Label3", "Panel3", 19, 93, "Simulationsgeschwindigkeit");
    row("RadioButton1", "Panel3", {18, 24, 185, 17}, "Bahnkurven");
    row("RadioButton2", "Panel3", {18, 48, 193, 17}, "Geschwindigkeitskurven");
    row("ScrollBar1", "Panel3", {18, 112, 191, 12}, "");

    row("Image2", "panel_v", {0, -2, 1000, 500}, "", false);
    row("Button9", "panel_v", {80, 432, 75, 25}, "Löschen", false);
    row("Image3", "Panel5", {15, 14, 973, 644}, "");
    row("Button7", "Panel5", {443, 668, 115, 27}, "Simulation");
}

QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
}

void LayoutTest::controlTree() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    TForm1 form;
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    if (geometry.width() < 0) {
        QCOMPARE(w->pos(), geometry.topLeft());
        // Sized to its text: no clipping of the label's own words.
        QVERIFY(w->width() >= w->sizeHint().width() || static_cast<QLabel*>(w)->wordWrap());
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
    QCOMPARE(TextOf(w), text);
    QCOMPARE(w->isVisibleTo(&form), shown);
    QCOMPARE(w->isEnabled(), enabled);
}

void LayoutTest::stackingAndStartPage() {
    TForm1 form;
    // Later siblings lie above earlier ones.
    const QObjectList& top = form.children();
    const auto index = [&](QWidget* w) { return top.indexOf(static_cast<QObject*>(w)); };
    QVERIFY(index(form.Shape1) < index(form.Image1));
    QVERIFY(index(form.Image1) < index(form.PaintBox1));
    QVERIFY(index(form.PaintBox1) < index(form.panel_v));
    QVERIFY(index(form.panel_v) < index(form.Panel5));
    QVERIFY(form.Panel1->children().indexOf(static_cast<QObject*>(form.Button5)) <
            form.Panel1->children().indexOf(static_cast<QObject*>(form.Button4)));
    // At start the info page is the only thing the mouse reaches: every
    // point of the chart and the control panels belongs to it.
    form.show();
    for (QPoint p : {QPoint(20, 20), QPoint(500, 300), QPoint(100, 600), QPoint(600, 600), QPoint(1000, 670)}) {
        QWidget* hit = form.childAt(p);
        QVERIFY2(hit == form.Panel5 || form.Panel5->isAncestorOf(hit), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    // Presets: the first is selected; the switch is on.
    QVERIFY(form.RadioButton3->isChecked());
    QVERIFY(form.CheckBox1->isChecked());
    QVERIFY(form.RadioButton1->isChecked());
    QCOMPARE(form.ScrollBar1->minimum(), 0);
    QCOMPARE(form.ScrollBar1->maximum(), 300);
    QCOMPARE(form.ScrollBar1->value(), 300);
    for (QLineEdit* e : {form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit7, form.Edit8})
        QVERIFY(e->isReadOnly());
    QVERIFY(!form.Edit1->isReadOnly());
    // The backdrop follows the window.
    form.resize(1500, 1100);
    QCOMPARE(form.Shape1->geometry(), QRect(0, 0, 1500, 1100));
    QCOMPARE(form.Panel1->geometry(), QRect(10, 512, 505, 169));
}

void LayoutTest::windowGeometry() {
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Hohmann-Transfer zur Jupiterbahn"));
    QCOMPARE(form.size(), QSize(1204, 988));
    QCOMPARE(form.pos(), QPoint(266, 0));
    QVERIFY(!form.windowIcon().isNull());
}

void LayoutTest::infoButtonStaysOnALowWindow() {
    // The window's height (its client area, maximised on a low screen) and
    // where "Simulation" then stands: in its designed place while the info
    // page fits, else risen so that it stays whole, 10 px above the edge.
    struct Row {
        int Height, Top;
    };
    for (const Row& row : {Row{988, 668}, Row{713, 668}, Row{712, 667}, Row{701, 656}, Row{681, 636}}) {
        TForm1 form;
        form.resize(1280, row.Height);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QByteArray name = QByteArray::number(row.Height);
        QVERIFY2(form.Button7->geometry() == QRect(443, row.Top, 115, 27), name);
        const QRect inWindow(form.Button7->mapTo(&form, QPoint()), form.Button7->size());
        QVERIFY2(form.rect().contains(inWindow), name);
        // Still the only control the mouse reaches, and Enter leaves the page.
        QCOMPARE(form.childAt(inWindow.center()), static_cast<QWidget*>(form.Button7));
        form.Button7->setFocus();
        QTest::keyClick(form.Button7, Qt::Key_Return);
        QVERIFY2(form.Panel5->isHidden(), name);
    }
}

void LayoutTest::titleAndErrorText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program") << "/usr/bin/raumsonde" << "raumsonde";
    QTest::newRow("capitals after the first") << "/opt/RaumSonde.Test.exe" << "Raumsonde";
    QTest::newRow("first kept as it is") << "rAUM" << "raum";
    QTest::newRow("leading dot") << "/x/.hidden" << "";
    // Error texts: "." appended only when the last character sorts above it.
    QTest::newRow("text ending in a letter") << "msg:Gleitkommaüberlauf" << "Gleitkommaüberlauf.";
    QTest::newRow("text of a bad number") << "msg:'x' ist kein gültiger Gleitkommawert"
                                          << "'x' ist kein gültiger Gleitkommawert.";
    QTest::newRow("text ending in a dot") << "msg:Fertig." << "Fertig.";
    QTest::newRow("text ending in a quote, below the dot") << "msg:Wert '-'" << "Wert '-'";
    QTest::newRow("text ending in a comma") << "msg:a," << "a,";
}

void LayoutTest::titleAndErrorText() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    if (input.startsWith(QStringLiteral("msg:")))
        QCOMPARE(raumsonde::ErrorBoxText(input.mid(4)), expected);
    else
        QCOMPARE(raumsonde::ProgramTitle(input), expected);
}

// The readouts after the run's last sample, as the headless runner prints
// them for the same number of steps.
QStringList HeadlessReadouts(std::int64_t steps) {
    raumsonde::RunOptions options;
    options.MaxSteps = steps;
    options.DecimalSeparator = QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
    std::string last;
    raumsonde::RecordRun(options, [&](const std::string& line) { last = line; });
    // speed,day,month,year,years,distance_au are the last six fields.
    QStringList fields = QString::fromStdString(last).split(QLatin1Char(','));
    QStringList texts;
    // Quoted fields hold the separator when it is a comma; rebuild them.
    QString pending;
    for (const QString& f : fields) {
        if (!pending.isEmpty()) {
            pending += QLatin1Char(',') + f;
            if (f.endsWith(QLatin1Char('"'))) {
                texts << pending.mid(1, pending.size() - 2);
                pending.clear();
            }
        } else if (f.startsWith(QLatin1Char('"')) && !(f.size() > 1 && f.endsWith(QLatin1Char('"')))) {
            pending = f;
        } else {
            texts << (f.startsWith(QLatin1Char('"')) ? f.mid(1, f.size() - 2) : f);
        }
    }
    return texts.mid(texts.size() - 6);
}

void LayoutTest::runFromStartFillsReadoutsAndCharts() {
    TForm1 form;
    const QImage cleanOrbit = raumsonde::ChartImage(form.OrbitChartPicture().Picture());
    const QImage cleanVelocity = raumsonde::ChartImage(form.VelocityChartPicture().Picture());
    QStringList shown;
    std::int32_t steps = 0;
    bool paused = false;
    int pausesSeen = 0;
    form.OnPausedSeen = [&] { ++pausesSeen; };
    // Pause after a few samples, read what the window shows, then stop.
    Script script;
    script.Then([&] { return Samples(form) >= 5; }, [&] { form.Button4->click(); });
    script.Then([&] { return pausesSeen > 0; }, [&] {
        paused = form.State.Paused;
        steps = form.State.StepCount;
        shown = QStringList{form.Edit2->text(), form.Edit4->text(), form.Edit7->text(),
                            form.Edit8->text(), form.Edit5->text(), form.Edit3->text()};
        form.Button3->click();
    });
    script.Start();
    form.Button1->click();
    QVERIFY(script.Done());
    QVERIFY(!form.RunInProgress());
    QVERIFY(paused);
    QVERIFY2(steps >= 5 * 6000, qPrintable(QString::number(steps)));
    // The readouts are those of the last sample before the pause.
    QCOMPARE(shown, HeadlessReadouts(steps));
    for (const QString& t : shown) QVERIFY(!t.isEmpty());
    // "Neu" wiped the orbit chart (labels drawn again) and cleared speed and
    // distance, but the velocity chart keeps its curve.
    QCOMPARE(form.Edit2->text(), QString());
    QCOMPARE(form.Edit3->text(), QString());
    QVERIFY(raumsonde::ChartImage(form.VelocityChartPicture().Picture()) != cleanVelocity);
    QCOMPARE(raumsonde::ChartImage(form.VelocityChartPicture().Picture()).pixel(93, 7) & 0xFFFFFF, 0u);  // curve starts at (93, 7)
    QCOMPARE(raumsonde::ChartImage(form.VelocityChartPicture().Background()), cleanVelocity);
    QCOMPARE(raumsonde::ChartImage(form.OrbitChartPicture().Background()), cleanOrbit);
}

// Fields of the headless runner's line for the last sample within `steps`.
QStringList HeadlessFields(std::int64_t steps) {
    raumsonde::RunOptions options;
    options.MaxSteps = steps;
    std::string last;
    raumsonde::RecordRun(options, [&](const std::string& line) { last = line; });
    return QString::fromStdString(last).split(QLatin1Char(','));
}

void LayoutTest::markersOnTheScreen() {
    TForm1 form;
    form.show();
    form.Button7->click();  // leave the info page
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QImage screen, hidden;
    std::int32_t steps = 0;
    int pausesSeen = 0;
    form.OnPausedSeen = [&] { ++pausesSeen; };
    Script script;
    script.Then([&] { return Samples(form) >= 5; }, [&] { form.Button4->click(); });
    script.Then([&] { return pausesSeen > 0; }, [&] {
        QCoreApplication::processEvents();
        steps = form.State.StepCount;
        screen = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Under the velocity page no marker shows.
        form.RadioButton2->click();
        QCoreApplication::processEvents();
        hidden = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        form.Button2->click();
    });
    script.Start();
    form.Button1->click();
    QVERIFY(script.Done());
    QVERIFY(!screen.isNull());
    // The markers of the last sample: discs around the mapped planets, 6 × 6
    // for Earth and 8 × 8 for Jupiter, outlined black, filled RGB(64, 64, 64).
    const QStringList f = HeadlessFields(steps);
    const raumsonde::Pixel earth = raumsonde::OrbitPixel(f[6].toDouble(), f[7].toDouble());
    const raumsonde::Pixel jupiter = raumsonde::OrbitPixel(f[8].toDouble(), f[9].toDouble());
    const QRect chart(8, 8, 1000, 500);
    const QRect earthBox(8 + earth.x - 3, 8 + earth.y - 3, 6, 6);
    const QRect jupiterBox(8 + jupiter.x - 4, 8 + jupiter.y - 4, 8, 8);
    const auto rgb = [](const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    for (const QRect& box : {earthBox, jupiterBox}) {
        if (!chart.contains(box)) continue;
        QRect dark;
        int fill = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb c = rgb(screen, x, y);
                if (c == 0x404040) ++fill;
                if (c == 0x404040 || c == 0) dark = dark.united(QRect(x, y, 1, 1));
            }
        QCOMPARE(dark, box);  // the disc touches all four sides of its box
        QVERIFY(fill > 0);
        // Its centre is filled, its corners are not part of the disc.
        QCOMPARE(rgb(screen, box.center().x(), box.center().y()), 0x404040u);
    }
    // No marker fill anywhere else on the chart, none under the page.
    for (int y = chart.top(); y <= chart.bottom(); ++y)
        for (int x = chart.left(); x <= chart.right(); ++x) {
            if (!earthBox.contains(x, y) && !jupiterBox.contains(x, y)) QVERIFY(rgb(screen, x, y) != 0x404040u);
            QVERIFY(rgb(hidden, x, y) != 0x404040u);
        }
}

void LayoutTest::fullRunEndsOnTheHeadlessLastLine() {
    if (qEnvironmentVariableIsEmpty("RAUMSONDE_WINDOW_FULL_RUN"))
        QSKIP("a whole run of 100 years: ctest runs it as window_full_run (label slow)");
    // The whole first preset, answering the auto-pause at once as the
    // headless runner does. Its last CSV line (pinned in the headless tests)
    // ends with 12838,19,1,2106,"100,00","283,94" under a decimal comma.
    TForm1 form;
    form.OnPausedSeen = [&] { form.Button5->click(); };
    form.Button1->click();
    const QString sep = QLocale::system().decimalPoint() == QStringLiteral(",") ? QStringLiteral(",") : QStringLiteral(".");
    const QStringList shown{form.Edit2->text(), form.Edit4->text(), form.Edit7->text(),
                            form.Edit8->text(), form.Edit5->text(), form.Edit3->text()};
    QCOMPARE(shown, (QStringList{QStringLiteral("12838"), QStringLiteral("19"), QStringLiteral("1"),
                                 QStringLiteral("2106"), QStringLiteral("100") + sep + QStringLiteral("00"),
                                 QStringLiteral("283") + sep + QStringLiteral("94")}));
    QCOMPARE(form.State.StepCount, 98654926);
    QVERIFY(form.VelocityChartPicture().PenPosition() == (raumsonde::Pixel{7487, 339}));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    raumsonde::ApplyLook(app);
    LayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "layout_test.moc"
