// The window by keyboard alone: real key events through the window, as a
// user without a mouse (or at a projector's remote keyboard) gives them.
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

#include "constants.h"
#include "controls.h"
#include "form1.h"
#include "look.h"

using raumsonde::TForm1;

namespace {

using Pick = std::function<QWidget*(TForm1&)>;

template <typename T>
Pick Member(T* TForm1::*m) {
    return [m](TForm1& f) -> QWidget* { return f.*m; };
}

void At(TForm1& f, int ms, std::function<void()> action) { QTimer::singleShot(ms, &f, std::move(action)); }

// The ring has no meta-object of its own; found by its name.
QWidget* Ring(TForm1& f) { return f.findChild<QWidget*>(QStringLiteral("FocusRing")); }

QString NameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("(none)"); }

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void arrowsInRadioGroups();
    void tabOrderOfEachPage();
    void coveredControlsStayOutOfReach();
    void scrollBarByKeys();
    void scrollBarKeysSetTheRunsPace();
    void enterAndSpacePressTheFocusedButton();
    void readoutsShowTheStartOfLongTexts();
    void focusRingOnEveryFocusableControl();

private:
    // A key as the window system delivers it: to the focused control,
    // through shortcuts and the focus chain.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form_->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<TForm1> form_;
    QStringList errors_;
};

void KeyboardTest::init() {
    form_ = std::make_unique<TForm1>();
    errors_.clear();
    form_->ReportError = [this](const QString& text) { errors_ << text; };
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(Focused(), static_cast<QWidget*>(form_->Button7));
}

void KeyboardTest::arrowsInRadioGroups() {
    struct Row {
        const char* Name;
        Pick Selected;  // selected and focused before the key
        int Key;
        Pick NowSelected;
        const char* Edit1;  // "typed": no preset handler ran
        bool Jupiter;
        bool VelocityPage;
        Pick Focus;
    };
    const auto rb = [](QRadioButton* TForm1::*m) { return Member(m); };
    const std::vector<Row> rows = {
        {"preset Down", rb(&TForm1::RadioButton3), Qt::Key_Down, rb(&TForm1::RadioButton4), "16260", false, false, Member(&TForm1::Button1)},
        {"preset Right", rb(&TForm1::RadioButton4), Qt::Key_Right, rb(&TForm1::RadioButton5), "16132", false, false, Member(&TForm1::Button1)},
        {"preset Down to Hohmann Pluto", rb(&TForm1::RadioButton5), Qt::Key_Down, rb(&TForm1::RadioButton6), "15661", false, false, Member(&TForm1::Button1)},
        {"preset Down to Hohmann Jupiter", rb(&TForm1::RadioButton6), Qt::Key_Down, rb(&TForm1::RadioButton7), "13670", false, false, Member(&TForm1::Button1)},
        {"preset Down past the last wraps", rb(&TForm1::RadioButton7), Qt::Key_Down, rb(&TForm1::RadioButton3), "16260", true, false, Member(&TForm1::Button1)},
        {"preset Up past the first wraps", rb(&TForm1::RadioButton3), Qt::Key_Up, rb(&TForm1::RadioButton7), "13670", false, false, Member(&TForm1::Button1)},
        {"preset Left", rb(&TForm1::RadioButton5), Qt::Key_Left, rb(&TForm1::RadioButton4), "16260", false, false, Member(&TForm1::Button1)},
        {"preset Space on the selected one", rb(&TForm1::RadioButton5), Qt::Key_Space, rb(&TForm1::RadioButton5), "typed", false, false, rb(&TForm1::RadioButton5)},
        {"chart Down", rb(&TForm1::RadioButton1), Qt::Key_Down, rb(&TForm1::RadioButton2), "typed", false, true, Member(&TForm1::Button9)},
        {"chart Up", rb(&TForm1::RadioButton2), Qt::Key_Up, rb(&TForm1::RadioButton1), "typed", false, false, rb(&TForm1::RadioButton1)},
        {"chart Down past the last wraps", rb(&TForm1::RadioButton2), Qt::Key_Down, rb(&TForm1::RadioButton1), "typed", false, false, rb(&TForm1::RadioButton1)},
        {"chart Right", rb(&TForm1::RadioButton1), Qt::Key_Right, rb(&TForm1::RadioButton2), "typed", false, true, Member(&TForm1::Button9)},
        {"chart Space on the selected one", rb(&TForm1::RadioButton2), Qt::Key_Space, rb(&TForm1::RadioButton2), "typed", false, true, rb(&TForm1::RadioButton2)},
    };
    Press(Qt::Key_Return);  // "Simulation"
    for (const Row& row : rows) {
        auto* given = static_cast<QRadioButton*>(row.Selected(*form_));
        given->click();
        // What the handlers leave behind, to see whether one runs again.
        form_->Edit1->setText(QStringLiteral("typed"));
        form_->CheckBox1->setChecked(false);
        given->setFocus(Qt::TabFocusReason);
        Press(row.Key);
        const QByteArray name = row.Name;
        QVERIFY2(static_cast<QRadioButton*>(row.NowSelected(*form_))->isChecked(), name + ": selected");
        QVERIFY2(!given->isChecked() || given == row.NowSelected(*form_), name + ": the old one deselected");
        QVERIFY2(form_->Edit1->text() == QString::fromLatin1(row.Edit1),
                 name + ": Edit1 " + form_->Edit1->text().toLatin1());
        QVERIFY2(form_->CheckBox1->isChecked() == row.Jupiter, name + ": Jupiter switch");
        QVERIFY2(form_->panel_v->isVisible() == row.VelocityPage, name + ": velocity page");
        QVERIFY2(Focused() == row.Focus(*form_), name + ": focus on " + NameOf(Focused()).toLatin1());
    }
    // With Shift held the same: selected, handler run, focus on START.
    form_->RadioButton6->click();
    form_->Edit1->setText(QStringLiteral("typed"));
    form_->RadioButton6->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(form_->RadioButton7->isChecked());
    QCOMPARE(form_->Edit1->text(), QStringLiteral("13670"));
    QCOMPARE(Focused(), static_cast<QWidget*>(form_->Button1));
    // Enter after a preset chosen by arrow starts a run with that preset.
    form_->RadioButton4->click();
    form_->RadioButton4->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Down);
    double startSpeed = 0;
    At(*form_, 30, [&] {
        startSpeed = form_->State.StartSpeed;
        form_->State.Time = raumsonde::StopMarkerTime;
    });
    Press(Qt::Key_Return);
    // Relative to the Sun: the preset's 16132 m/s plus Earth's motion.
    QVERIFY2(qAbs(startSpeed - (16132 + 29785.160148463274478 + 1 - 0.192)) < 1e-6, qPrintable(QString::number(startSpeed)));
    QVERIFY(errors_.isEmpty());
}

void KeyboardTest::tabOrderOfEachPage() {
    struct Row {
        const char* Name;
        std::function<void(TForm1&)> Given;
        QStringList Chain;  // from the focus onwards, once round
    };
    const auto names = [](const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    const std::vector<Row> rows = {
        {"orbit chart", [](TForm1& f) { f.Button7->click(); },
         names("Button4 Button3 Button2 Button6 CheckBox1 RadioButton3 Edit2 Edit3 Edit5 Edit4 Edit7 Edit8 "
               "RadioButton1 ScrollBar1 Edit1 Button1")},
        // Other buttons selected, "Weiter" in place of "Pause", and the
        // velocity page with its "Löschen".
        {"velocity page, paused",
         [](TForm1& f) {
             f.Button7->click();
             f.RadioButton6->click();
             f.RadioButton2->click();
             f.Button4->click();
             f.Button1->setFocus();
         },
         names("Button5 Button3 Button2 Button6 CheckBox1 RadioButton6 Edit2 Edit3 Edit5 Edit4 Edit7 Edit8 "
               "RadioButton2 ScrollBar1 Button9 Edit1 Button1")},
        {"info page at start", [](TForm1&) {}, names("Button7")},
        {"info page over the velocity page",
         [](TForm1& f) {
             f.Button7->click();
             f.RadioButton2->click();
             f.Button6->click();
         },
         names("Button7")},
    };
    for (const Row& row : rows) {
        init();
        row.Given(*form_);
        const QString first = NameOf(Focused());
        QStringList forward, backward;
        for (int i = 0; i < row.Chain.size(); ++i) {
            Press(Qt::Key_Tab);
            forward << NameOf(Focused());
        }
        for (int i = 0; i < row.Chain.size(); ++i) {
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(NameOf(Focused()));
        }
        QCOMPARE(forward.join(QLatin1Char(' ')), row.Chain.join(QLatin1Char(' ')));
        // Shift+Tab walks the same ring the other way, back to the start.
        QStringList expectedBack = row.Chain;
        expectedBack.prepend(first);
        expectedBack.removeLast();
        QCOMPARE(backward.join(QLatin1Char(' ')), expectedBack.join(QLatin1Char(' ')));
    }
}

void KeyboardTest::coveredControlsStayOutOfReach() {
    // From the start page: Tab five times and Enter pressed the hidden
    // "Ende"; any number of Tabs and arrows now stays on "Simulation".
    for (int key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Right, Qt::Key_Down}) {
        Press(key);
        QCOMPARE(Focused(), static_cast<QWidget*>(form_->Button7));
    }
    bool ranUnderThePage = false;
    At(*form_, 30, [&] {
        ranUnderThePage = form_->RunInProgress();
        form_->State.Time = raumsonde::StopMarkerTime;
    });
    Press(Qt::Key_Return);
    QTest::qWait(50);  // the guard above has looked
    QVERIFY(form_->isVisible());
    QVERIFY(!ranUnderThePage);
    QVERIFY(form_->Panel5->isHidden());  // Enter pressed "Simulation"
    // A run's automatic pause under the info page leaves the focus on
    // "Simulation": Enter must not continue the run unseen.
    QWidget* focusAtPause = nullptr;
    form_->OnPausedSeen = [&] {
        if (focusAtPause) return;
        focusAtPause = Focused();

        At(*form_, 10, [&] { form_->State.Time = raumsonde::StopMarkerTime; });
    };
    At(*form_, 20, [&] {
        form_->Button6->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Space);  // "Info", by keyboard during the run
    });
    Press(Qt::Key_Return);  // START
    QCOMPARE(NameOf(focusAtPause), QStringLiteral("Button7"));
    QVERIFY(!form_->Panel5->isHidden());
    QVERIFY(form_->State.Paused);
    QVERIFY(errors_.isEmpty());
}

void KeyboardTest::scrollBarByKeys() {
    struct Row {
        const char* Name;
        std::vector<int> Keys;
        int Value;
    };
    const std::vector<Row> rows = {
        {"Left one step", {Qt::Key_Left}, 299},
        {"Left three steps", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 297},
        {"Home: slowest", {Qt::Key_Home}, 0},
        {"Home then Right", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, 2},
        {"End: fastest", {Qt::Key_Home, Qt::Key_End}, 300},
        {"Right at the end stays", {Qt::Key_Right}, 300},
        {"Left at the start stays", {Qt::Key_Home, Qt::Key_Left}, 0},
    };
    Press(Qt::Key_Return);  // "Simulation"
    for (const Row& row : rows) {
        form_->ScrollBar1->setValue(300);
        // Reached by Tab from the chart choice, as a user gets there.
        form_->RadioButton1->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Tab);
        QVERIFY2(Focused() == form_->ScrollBar1, row.Name);
        for (int key : row.Keys) Press(key);
        QVERIFY2(form_->ScrollBar1->value() == row.Value,
                 QByteArray(row.Name) + ": " + QByteArray::number(form_->ScrollBar1->value()));
    }
}

void KeyboardTest::scrollBarKeysSetTheRunsPace() {
    // Home: 300 ms before each sample, so 100 ms into the run it still waits
    // before its first sample; End: no wait, far beyond it.
    Press(Qt::Key_Return);
    for (int key : {Qt::Key_Home, Qt::Key_End}) {
        form_->ScrollBar1->setFocus(Qt::TabFocusReason);
        Press(key);
        std::int32_t steps = -1;
        At(*form_, 100, [&] {
            steps = form_->State.StepCount;
            form_->State.Time = raumsonde::StopMarkerTime;
        });
        form_->Button1->click();
        if (key == Qt::Key_Home) QCOMPARE(steps, 6000);
        else QVERIFY2(steps > 3 * 6000, qPrintable(QString::number(steps)));
    }
}

void KeyboardTest::enterAndSpacePressTheFocusedButton() {
    struct Row {
        const char* Name;
        QPushButton* TForm1::*Button;
        std::function<void(TForm1&)> Given;
    };
    const auto offInfo = [](TForm1& f) { f.Button7->click(); };
    const std::vector<Row> rows = {
        {"Simulation", &TForm1::Button7, [](TForm1&) {}},
        {"START", &TForm1::Button1,
         [](TForm1& f) {
             f.Button7->click();
             At(f, 20, [&f] { f.State.Time = raumsonde::StopMarkerTime; });
         }},
        {"Pause", &TForm1::Button4, offInfo},
        {"Weiter", &TForm1::Button5,
         [](TForm1& f) {
             f.Button7->click();
             f.Button4->click();
         }},
        {"Neu", &TForm1::Button3, offInfo},
        {"Info", &TForm1::Button6, offInfo},
        {"Löschen", &TForm1::Button9,
         [](TForm1& f) {
             f.Button7->click();
             f.RadioButton2->click();
         }},
        {"Ende", &TForm1::Button2, offInfo},
    };
    for (const Row& row : rows) {
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                             std::pair{Qt::Key_Enter, Qt::KeypadModifier},
                                             std::pair{Qt::Key_Space, Qt::NoModifier}}) {
            init();
            row.Given(*form_);
            QPushButton* button = form_.get()->*row.Button;
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy pressed(button, &QPushButton::clicked);
            Press(key, modifiers);
            const QByteArray name = QByteArray(row.Name) + " by " + QKeySequence(key).toString().toLatin1();
            QVERIFY2(pressed.count() == 1, name);
            QVERIFY2(!form_->RunInProgress(), name);
        }
    }
    QVERIFY(errors_.isEmpty());
}

void KeyboardTest::readoutsShowTheStartOfLongTexts() {
    // An absurd launch speed makes long readouts: 16 digits of speed, the
    // distance in exponent notation.
    form_->Button7->click();
    form_->Edit1->setText(QStringLiteral("1e15"));
    form_->OnPausedSeen = [&] { form_->Button5->click(); };
    // Stopped right after the first sample, so the texts are always the same.
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, form_.get(), [&] {
        if (form_->State.StepCount >= raumsonde::SampleInterval) form_->State.Time = raumsonde::StopMarkerTime;
    });
    stopper.start();
    form_->Button1->click();
    stopper.stop();
    QCOMPARE(form_->State.StepCount, raumsonde::SampleInterval);
    QVERIFY(errors_.isEmpty());
    const auto check = [&](QLineEdit* field) {
        const QString text = field->text();
        QVERIFY2(field->fontMetrics().horizontalAdvance(text) > field->width(),
                 qPrintable(field->objectName() + QStringLiteral(" too short to test: ") + text));
        QCOMPARE(field->cursorPosition(), 0);
        // The field as drawn begins like a field holding only the text's
        // first three characters.
        const QImage whole = field->grab().toImage();
        field->setText(text.left(3));
        field->setCursorPosition(0);
        const QImage head = field->grab().toImage();
        // The first three characters cover at least their own advance from
        // the field's left edge.
        const QRect left(0, 0, field->fontMetrics().horizontalAdvance(text.left(3)), field->height());
        QVERIFY2(whole.copy(left) == head.copy(left), qPrintable(field->objectName() + QStringLiteral(": ") + text));
    };
    check(form_->Edit2);
    check(form_->Edit3);
    // The launch date is short and stays as it was shown.
    QCOMPARE(form_->Edit4->cursorPosition(), 0);
}

void KeyboardTest::focusRingOnEveryFocusableControl() {
    Press(Qt::Key_Return);  // "Simulation"
    form_->RadioButton2->click();
    const QColor ringColour = raumsonde::FocusRing::kColour;
    const QStringList all = QString::fromLatin1(
        "Edit1 Button1 Button4 Button3 Button2 Button6 CheckBox1 RadioButton3 Edit2 Edit3 Edit5 Edit4 Edit7 Edit8 "
        "RadioButton2 ScrollBar1 Button9").split(QLatin1Char(' '));
    form_->Edit1->setFocus(Qt::TabFocusReason);
    for (const QString& name : all) {
        QWidget* control = Focused();
        QCOMPARE(NameOf(control), name);
        QWidget* ring = Ring(*form_);
        QVERIFY(ring);
        QVERIFY2(ring->isVisible() && ring->parentWidget() == control, qPrintable(name));
        // Inside the control, and as far as its panel shows it.
        QVERIFY2(control->rect().contains(ring->geometry()), qPrintable(name));
        QWidget* panel = control->parentWidget();
        QVERIFY2(panel->rect().contains(QRect(ring->mapTo(panel, QPoint()), ring->size())), qPrintable(name));
        // On the screen: all four sides, two pixels thick, in the ring's colour.
        QCoreApplication::processEvents();
        const QRect r(ring->mapTo(form_.get(), QPoint()), ring->size());
        const QImage shot = form_->grab(r).toImage();
        const int w = shot.width(), h = shot.height();
        for (QPoint p : {QPoint(w / 2, 0), QPoint(w / 2, 1), QPoint(w / 2, h - 1), QPoint(w / 2, h - 2), QPoint(0, h / 2),
                         QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w - 2, h / 2)})
            QVERIFY2(shot.pixelColor(p) == ringColour,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(p.x()).arg(p.y())));
        Press(Qt::Key_Tab);
    }
    // "Pause" hiding itself leaves the focus with the window: no ring.
    form_->Button4->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    QCOMPARE(Focused(), nullptr);
    QVERIFY(!Ring(*form_)->isVisible());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    raumsonde::ApplyLook(app);
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard_test.moc"
