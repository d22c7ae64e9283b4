// The window by keyboard alone: real key events through the window, as a
// user without a mouse (or at a projector's remote keyboard) gives them.
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <vector>

#include "constants.h"
#include "controls.h"
#include "error_box.h"
#include "form1.h"
#include "look.h"
#include "run_script.h"

using raumsonde::TForm1;

namespace {

using Pick = std::function<QWidget*(TForm1&)>;

template <typename T>
Pick Member(T* TForm1::*m) {
    return [m](TForm1& f) -> QWidget* { return f.*m; };
}

using raumsonde::testing::Samples;
using raumsonde::testing::Script;
using raumsonde::testing::Stop;

// The ring has no meta-object of its own; found by its name.
QWidget* Ring(TForm1& f) { return f.findChild<QWidget*>(QStringLiteral("FocusRing")); }

QString NameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("(none)"); }

// Where the ring around `control` (in its window `window`) is not drawn as
// it should be, all four sides two pixels thick in the ring's colour; empty
// when it is.
QString RingFault(QWidget* window, QWidget* control) {
    auto* ring = control->findChild<QWidget*>(QStringLiteral("FocusRing"), Qt::FindDirectChildrenOnly);
    if (!ring || !ring->isVisible()) return QStringLiteral("no ring on ") + NameOf(control);
    QCoreApplication::processEvents();
    const QRect r(ring->mapTo(window, QPoint()), ring->size());
    const QImage shot = window->grab(r).toImage();
    const int w = shot.width(), h = shot.height();
    for (QPoint p : {QPoint(w / 2, 0), QPoint(w / 2, 1), QPoint(w / 2, h - 1), QPoint(w / 2, h - 2), QPoint(0, h / 2),
                     QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w - 2, h / 2)})
        if (shot.pixelColor(p) != raumsonde::FocusRing::kColour)
            return QStringLiteral("%1: not the ring's colour at %2,%3").arg(NameOf(control)).arg(p.x()).arg(p.y());
    return {};
}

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
    void longReadoutsShowNoMisleadingPrefix();
    void focusRingOnEveryFocusableControl();
    void pauseAndContinueKeepTheFocus();
    void leavingTheInfoPageWhilePausedFocusesWeiter();
    void errorBoxButtonWearsTheRing();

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
    Script script;
    script.Then([&] { return form_->RunInProgress(); }, [&] {
        startSpeed = form_->State.StartSpeed;
        Stop(*form_);
    });
    script.Start();
    Press(Qt::Key_Return);
    QVERIFY(script.Done());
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
    // A run started by that Enter would be stopped here and noted; Enter
    // returns only once such a run has ended.
    bool ranUnderThePage = false;
    {
        Script guard;
        guard.Then([&] { return form_->RunInProgress(); }, [&] {
            ranUnderThePage = true;
            Stop(*form_);
        });
        guard.Start();
        Press(Qt::Key_Return);
    }
    QVERIFY(form_->isVisible());
    QVERIFY(!ranUnderThePage);
    QVERIFY(form_->Panel5->isHidden());  // Enter pressed "Simulation"
    // A run's automatic pause under the info page leaves the focus on
    // "Simulation": Enter must not continue the run unseen.
    QWidget* focusAtPause = nullptr;
    int pausesSeen = 0;
    form_->OnPausedSeen = [&] {
        if (pausesSeen++ == 0) focusAtPause = Focused();
    };
    Script script;
    script.Then([&] { return Samples(*form_) >= 1; }, [&] {
        form_->Button6->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Space);  // "Info", by keyboard during the run
    });
    script.Then([&] { return pausesSeen > 0; }, [&] { Stop(*form_); });
    script.Start();
    Press(Qt::Key_Return);  // START
    QVERIFY(script.Done());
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
    // Home: 300 ms before each sample, so the first event processing after
    // step 6000 finds the run waiting, its sample not yet drawn; End: no
    // wait, the sample is drawn before the run processes events again.
    Press(Qt::Key_Return);
    for (const auto& [key, waits] : {std::pair{Qt::Key_Home, true}, std::pair{Qt::Key_End, false}}) {
        form_->ScrollBar1->setFocus(Qt::TabFocusReason);
        Press(key);
        const raumsonde::RgbImage before = form_->VelocityChartPicture().Picture();
        bool waiting = !waits;
        Script script;
        script.At([&] { return Samples(*form_) >= 1; }, [&] {
            waiting = form_->VelocityChartPicture().Picture() == before;
            Stop(*form_);
        });
        script.Start();
        form_->Button1->click();
        QVERIFY(script.Done());
        QVERIFY2(waiting == waits, qPrintable(QKeySequence(key).toString()));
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
             // Stops the run the key starts.
             auto* script = new Script(&f);
             script->Then([&f] { return f.RunInProgress(); }, [&f] { Stop(f); });
             script->Start();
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

void KeyboardTest::longReadoutsShowNoMisleadingPrefix() {
    // One field after the other, each row on from the one before: the text
    // written, whether it shows whole (perhaps in a smaller font) or cut
    // with a "…" after its last whole character, with the whole text in the
    // tool tip.
    struct Row {
        const char* Name;
        QLineEdit* TForm1::*Field;
        const char* Text;
        bool Whole;
        bool Smaller;  // in a smaller font than designed
    };
    const std::vector<Row> rows = {
        {"a plain speed", &TForm1::Edit2, "16260", true, false},
        {"a distance in exponent notation", &TForm1::Edit3, "1,9047E05", true, true},
        {"a long exponent", &TForm1::Edit3, "1,2346E4920", false, true},
        {"the largest speed", &TForm1::Edit2, "9223372036854775807", false, true},
        {"back to a short speed", &TForm1::Edit2, "12838", true, false},
        {"a distance that fits", &TForm1::Edit3, "283,94", true, false},
        {"a long speed again", &TForm1::Edit2, "1000000000029784", false, true},
        {"cleared, as Neu does", &TForm1::Edit2, "", true, false},
    };
    Press(Qt::Key_Return);  // "Simulation"
    const QFont designed = form_->Edit2->font();
    for (const Row& row : rows) {
        QLineEdit* field = form_.get()->*row.Field;
        const QString text = QString::fromLatin1(row.Text);
        const QByteArray name = row.Name;
        field->setText(text);
        field->setCursorPosition(0);
        QCoreApplication::processEvents();
        auto* mark = field->findChild<QLabel*>(QStringLiteral("Ellipsis"));
        QVERIFY2(mark, name);
        QCOMPARE(field->text(), text);  // what copying and screen readers get
        QVERIFY2((field->font().pixelSize() < designed.pixelSize()) == row.Smaller, name);
        QVERIFY2(field->font().pixelSize() >= raumsonde::ReadoutFit::kMinPixelSize, name);
        QVERIFY2(mark->isVisible() == !row.Whole, name);
        QVERIFY2(field->toolTip() == (row.Whole ? QString() : text), name + ": tool tip " + field->toolTip().toLatin1());
        const QFontMetrics metrics(field->font());
        if (row.Whole) {
            // The designed font was too small for the rows that shrink.
            if (row.Smaller) QVERIFY2(QFontMetrics(designed).horizontalAdvance(text) > field->width(), name);
            QVERIFY2(metrics.horizontalAdvance(text) < field->width(), name);
            continue;
        }
        // The "…" starts right after a whole character (the text begins
        // where the cursor stands at its start) and covers the rest of the
        // field's inside.
        const int textLeft = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        bool onABoundary = false;
        for (qsizetype k = 1; k < text.size(); ++k)
            onABoundary = onABoundary || qAbs(textLeft + metrics.horizontalAdvance(text.left(k)) - mark->x()) <= 1;
        QVERIFY2(onABoundary, name + ": mark at " + QByteArray::number(mark->x()));
        QVERIFY2(mark->geometry().right() >= field->width() - 4, name);
        QCOMPARE(mark->text(), QStringLiteral("…"));
        // On the screen the mark stands over the cut-off rest.
        const QImage shot = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.copy(mark->geometry()), mark->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // By keyboard the whole text can be read: in the field the "…" gives
    // way and End scrolls to the text's end; leaving shows the start again.
    form_->Edit2->setText(QStringLiteral("9223372036854775807"));
    form_->Edit2->setCursorPosition(0);
    form_->Edit1->setFocus(Qt::TabFocusReason);
    auto* mark = form_->Edit2->findChild<QLabel*>(QStringLiteral("Ellipsis"));
    QVERIFY(mark->isVisible());
    while (Focused() != form_->Edit2) Press(Qt::Key_Tab);
    QCoreApplication::processEvents();
    QVERIFY(!mark->isVisible());
    Press(Qt::Key_End);
    QCOMPARE(form_->Edit2->cursorPosition(), 19);
    Press(Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(form_->Edit2->cursorPosition(), 0);
    QVERIFY(mark->isVisible());
    QVERIFY(errors_.isEmpty());
}

void KeyboardTest::focusRingOnEveryFocusableControl() {
    Press(Qt::Key_Return);  // "Simulation"
    form_->RadioButton2->click();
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
        const QString fault = RingFault(form_.get(), control);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        Press(Qt::Key_Tab);
    }
    // "Pause" hides itself: the ring goes on to "Weiter" in its place.
    form_->Button4->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    QCOMPARE(Focused(), static_cast<QWidget*>(form_->Button5));
    const QString fault = RingFault(form_.get(), form_->Button5);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void KeyboardTest::pauseAndContinueKeepTheFocus() {
    // From START, idle and during a run: the keys, then where the focus is
    // (with its ring) and whether the run is held.
    struct Row {
        const char* Name;
        std::vector<int> Keys;
        const char* Focus;
        bool Paused;
    };
    const std::vector<Row> rows = {
        {"Pause by Enter", {Qt::Key_Tab, Qt::Key_Return}, "Button5", true},
        {"Pause by Space", {Qt::Key_Tab, Qt::Key_Space}, "Button5", true},
        {"Pause, then Enter continues", {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Return}, "Button4", false},
        {"Pause, then Space continues", {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Space}, "Button4", false},
        {"Pause twice by Enter", {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Return, Qt::Key_Return}, "Button5", true},
        {"Tab after Pause goes on to Neu", {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Tab}, "Button3", true},
        {"Shift+Tab after Pause goes back to START", {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab}, "Button1", true},
    };
    for (bool inRun : {false, true}) {
        for (const Row& row : rows) {
            init();
            Press(Qt::Key_Return);  // "Simulation": focus on START
            const QByteArray name = QByteArray(row.Name) + (inRun ? " during a run" : " idle");
            QString focus, ringFault;
            bool paused = false, steppedOn = false;
            const auto keys = [&] {
                for (int key : row.Keys) Press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                focus = NameOf(Focused());
                paused = form_->State.Paused;
                ringFault = Focused() ? RingFault(form_.get(), Focused()) : QStringLiteral("no focus");
            };
            if (!inRun) {
                keys();
            } else {
                // The keys after the first sample; then the run shows whether
                // it steps on (two more samples) or is held (seen paused).
                int pausesSeen = 0, pausesAfterKeys = 0;
                std::int32_t stepsAfterKeys = 0;
                form_->OnPausedSeen = [&] { ++pausesSeen; };
                Script script;
                script.Then([&] { return Samples(*form_) >= 1; }, [&] {
                    keys();
                    stepsAfterKeys = form_->State.StepCount;
                    pausesAfterKeys = pausesSeen;
                });
                script.Then(
                    [&] {
                        return pausesSeen > pausesAfterKeys ||
                               form_->State.StepCount - stepsAfterKeys >= 2 * raumsonde::SampleInterval;
                    },
                    [&] {
                        steppedOn = form_->State.StepCount > stepsAfterKeys;
                        Stop(*form_);
                    });
                script.Start();
                form_->Button1->click();
                QVERIFY2(script.Done(), name);
                QVERIFY2(steppedOn == !row.Paused, name + ": the run steps on");
            }
            QVERIFY2(focus == QString::fromLatin1(row.Focus), name + ": focus on " + focus.toLatin1());
            QVERIFY2(ringFault.isEmpty(), name + ": " + ringFault.toLatin1());
            QVERIFY2(paused == row.Paused, name + ": paused");
            QVERIFY2(errors_.isEmpty(), name);
        }
    }
}

void KeyboardTest::leavingTheInfoPageWhilePausedFocusesWeiter() {
    // START by Enter; during the run Tab to "Info" and Space; under the info
    // page the run pauses by itself. Enter leaves the page, and a second
    // Enter must continue this flight, not start a new one from the launch.
    Press(Qt::Key_Return);  // "Simulation"
    int pausesSeen = 0;
    form_->OnPausedSeen = [&] { ++pausesSeen; };
    QString onInfo, afterLeaving;
    std::int32_t stepsAtPause = -1, stepsAfter = -1;
    bool pausedAfter = true;
    Script script;
    script.Then([&] { return Samples(*form_) >= 1; }, [&] {
        for (int i = 0; i < 4; ++i) Press(Qt::Key_Tab);  // "Pause", "Neu", "Ende", "Info"
        onInfo = NameOf(Focused());
        Press(Qt::Key_Space);
    });
    script.Then([&] { return pausesSeen > 0; }, [&] {
        stepsAtPause = form_->State.StepCount;
        Press(Qt::Key_Return);  // "Simulation"
        afterLeaving = NameOf(Focused());
        Press(Qt::Key_Return);
    });
    // Two samples on, or a new run begun.
    script.Then(
        [&] {
            return form_->State.StepCount - stepsAtPause >= 2 * raumsonde::SampleInterval ||
                   form_->State.StepCount < stepsAtPause;
        },
        [&] {
            stepsAfter = form_->State.StepCount;
            pausedAfter = form_->State.Paused;
            Stop(*form_);
        });
    script.Start();
    Press(Qt::Key_Return);  // START
    QVERIFY(script.Done());
    QCOMPARE(onInfo, QStringLiteral("Button6"));
    QCOMPARE(stepsAtPause, 9400388);  // the automatic pause
    QCOMPARE(afterLeaving, QStringLiteral("Button5"));
    QVERIFY2(stepsAfter > stepsAtPause, qPrintable(QString::number(stepsAfter)));
    QVERIFY(!pausedAfter);
    QVERIFY(errors_.isEmpty());
}

void KeyboardTest::errorBoxButtonWearsTheRing() {
    // The real box: a bad start speed, START by Enter, then Enter on OK.
    form_->ReportError = [this](const QString& text) {
        raumsonde::ShowErrorBox(form_.get(), QStringLiteral("Raumsonde"), raumsonde::ErrorBoxText(text));
    };
    Press(Qt::Key_Return);  // "Simulation": focus on START
    form_->Edit1->setText(QStringLiteral("16 260"));
    QString focusInBox, ringFault;
    bool closedByEnter = false;
    Script script;
    script.Then([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QWidget* focused = QApplication::focusWidget();
        focusInBox = focused == box->button(QMessageBox::Ok) ? QStringLiteral("OK") : NameOf(focused);
        ringFault = focused ? RingFault(box, focused) : QStringLiteral("no focus");
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        closedByEnter = box->isHidden();
    });
    script.Start();
    Press(Qt::Key_Return);  // START: the box, until it is closed
    QVERIFY(script.Done());
    QCOMPARE(focusInBox, QStringLiteral("OK"));
    QVERIFY2(ringFault.isEmpty(), qPrintable(ringFault));
    QVERIFY(closedByEnter);
    // The window keeps START as its focus for when it is active again.
    QCOMPARE(form_->focusWidget(), static_cast<QWidget*>(form_->Button1));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    raumsonde::ApplyLook(app);
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard_test.moc"
