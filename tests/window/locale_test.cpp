// The window under the user's locale: ctest runs this once under German
// settings and once under the C locale, naming the separator expected.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QPushButton>
#include <QtTest>

#include "constants.h"
#include "form1.h"
#include "look.h"
#include "qt_german.h"
#include "run_script.h"

using raumsonde::TForm1;

class LocaleTest : public QObject {
    Q_OBJECT

private slots:
    void typedSpeedAndReadoutsUseTheLocalesSeparator();
    void qtsOwnTextsAreGerman();

private:
    static QChar Expected() { return QChar::fromLatin1(qgetenv("RAUMSONDE_EXPECTED_SEPARATOR").at(0)); }
};

void LocaleTest::typedSpeedAndReadoutsUseTheLocalesSeparator() {
    const QChar sep = Expected();
    const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    struct Row {
        QString Typed;
        bool Accepted;
    };
    const Row rows[] = {
        {QStringLiteral("15661") + sep + QStringLiteral("5"), true},
        {QStringLiteral("15661") + other + QStringLiteral("5"), false},
    };
    for (const Row& row : rows) {
        TForm1 f;
        QStringList errors;
        f.ReportError = [&errors](const QString& text) { errors << text; };
        f.show();
        f.Button7->click();  // off the info page
        f.Edit1->setText(row.Typed);
        // Stopped after its first sample; the readouts show it once the run
        // has ended. A speed the start refuses runs nothing.
        raumsonde::testing::Script script;
        script.Then([&f] { return raumsonde::testing::Samples(f) >= 1; }, [&f] { raumsonde::testing::Stop(f); });
        script.Start();
        f.Button1->click();
        QVERIFY(!f.RunInProgress());
        const QByteArray name = row.Typed.toUtf8();
        QVERIFY2(script.Done() == row.Accepted, name + ": a run");
        if (row.Accepted) {
            QVERIFY2(errors.isEmpty(), name + ": no error box");
            // The years and the distance in AU are shown with two decimals
            // (how far the run got before it stopped does not matter).
            const QRegularExpression twoDecimals(QStringLiteral("^[0-9]+") + QRegularExpression::escape(sep) +
                                                 QStringLiteral("[0-9]{2}$"));
            for (const QLineEdit* field : {f.Edit5, f.Edit3}) {
                QVERIFY2(twoDecimals.match(field->text()).hasMatch(),
                         name + ": " + field->objectName().toUtf8() + " shows " + field->text().toUtf8());
            }
        } else {
            QCOMPARE(errors, QStringList{QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(row.Typed)});
            QVERIFY2(f.Edit5->text().isEmpty(), name + ": no readouts");
        }
    }
}

void LocaleTest::qtsOwnTextsAreGerman() {
    // The program speaks German under any locale, Qt's own texts included.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(texts.contains(QStringLiteral("Rückgängig")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("Einfügen")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char('|'))));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    raumsonde::ApplyLook(app);
    if (!raumsonde::LoadGermanQtTexts(app)) {
        qCritical("Qt's German translations are missing (package qt6-translations-l10n)");
        return 1;
    }
    LocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "locale_test.moc"
