// The error box shows what the user typed as text: markup in the start speed
// neither styles, nor enlarges, nor loads anything.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "form1.h"
#include "look.h"

using raumsonde::TForm1;

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void typedMarkupShownAsText_data();
    void typedMarkupShownAsText();
};

void ErrorBoxTest::typedMarkupShownAsText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("heading and colour") << QStringLiteral("<h1>Fehler</h1><font color=red>rot</font>");
    QTest::newRow("huge image") << QStringLiteral("<img src=\"data:,\" width=12000 height=12000>");
    QTest::newRow("image from a file") << QStringLiteral("<img src=\"/etc/passwd\">");
    QTest::newRow("link") << QStringLiteral("<a href=\"https://example.org\">klick</a>");
    QTest::newRow("entity") << QStringLiteral("&lt;b&gt;&amp;");
    QTest::newRow("line break") << QStringLiteral("1<br>2");
    QTest::newRow("Qt's rich-text marker") << QStringLiteral("<qt><b>fett</b>");
    QTest::newRow("table") << QStringLiteral("<table width=9000><tr><td>x</td></tr></table>");
    QTest::newRow("long tag") << QStringLiteral("<p style=\"font-size:400pt\">") + QString(300, QLatin1Char('W')) +
                                     QStringLiteral("</p>");
    QTest::newRow("100000 digits") << QString(100000, QLatin1Char('1'));
}

void ErrorBoxTest::typedMarkupShownAsText() {
    QFETCH(QString, typed);
    TForm1 form;  // with its own error box
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button7->click();  // off the info page
    form.Edit1->setText(typed);

    bool seen = false;
    QString text, labelText;
    Qt::TextFormat format = Qt::AutoText, labelFormat = Qt::AutoText;
    QRect frame, okButton;
    // The box runs its own event loop inside the START click; look at it
    // there, at its first event processing.
    QTimer::singleShot(0, &form, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        text = box->text();
        format = box->textFormat();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            labelText = label->text();
            labelFormat = label->textFormat();
        }
        frame = box->frameGeometry();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        }
        box->accept();
    });
    form.Button1->click();
    QVERIFY(seen);

    const QString expected = QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(typed);
    // Markup taken as text cannot blow the box up: it stays within the
    // screen's height and its OK button on the screen.
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(frame.height() <= screen.height() && screen.contains(okButton),
             qPrintable(QStringLiteral("box %1×%2, OK button at %3,%4 on a screen of %5×%6")
                            .arg(frame.width()).arg(frame.height()).arg(okButton.x()).arg(okButton.y())
                            .arg(screen.width()).arg(screen.height())));
    QCOMPARE(text, expected);
    QCOMPARE(labelText, expected);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(labelFormat, Qt::PlainText);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    raumsonde::ApplyLook(app);
    ErrorBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "error_box_test.moc"
