// The window by keyboard: which controls Tab reaches, the arrow keys in the
// radio groups, and the ring that shows where the focus is.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "controls.h"
#include "form1.h"

namespace raumsonde {

void TForm1::SetUpKeyboard() {
    // Read-only, but reachable: a user may want to copy a value.
    for (QLineEdit* e : {Edit2, Edit3, Edit5, Edit4, Edit7, Edit8}) {
        e->setFocusPolicy(Qt::StrongFocus);
        new ReadoutFit(e);
    }
    // Left/Right a step, Home slowest, End fastest. A scroll bar's keys are
    // inverted by default (made for scrolling a page, where Left moves the
    // view, not the slider); here Left must move the slider left.
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    ScrollBar1->setInvertedControls(false);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6,
                            RadioButton7})
        r->installEventFilter(this);
    focusRing_ = new FocusRing(this);
    focusRing_->setObjectName(QStringLiteral("FocusRing"));
    focusFollower_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void TForm1::FollowFocus(QWidget* now) {
    focusRing_->Follow(now && isAncestorOf(now) ? now : nullptr);
}

bool TForm1::Covered(const QWidget* control) const {
    // The window's own children stack in creation order; a later one that
    // is shown and spans the control hides it. (Message boxes are children
    // too, but windows of their own.)
    const QWidget* own = control;
    while (own && own->parentWidget() != this) own = own->parentWidget();
    if (!own) return false;
    const QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
    bool above = false;
    for (const QObject* o : children()) {
        if (o == own) {
            above = true;
        } else if (auto* w = qobject_cast<const QWidget*>(o); above && w && !w->isWindow() && !w->isHidden() &&
                                                               w->geometry().contains(area)) {
            return true;
        }
    }
    return false;
}

bool TForm1::IsTabStop(const QWidget* control) const {
    if (!control->isVisibleTo(this) || !control->isEnabled() || Covered(control)) return false;
    // In a radio group only the selected button, whatever the group's last
    // focused one was.
    if (auto* r = qobject_cast<const QRadioButton*>(control); r && r->autoExclusive()) return r->isChecked();
    return (control->focusPolicy() & Qt::TabFocus) != 0;
}

bool TForm1::focusNextPrevChild(bool next) {
    QWidget* from = focusWidget() ? focusWidget() : this;
    QWidget* w = from;
    // The focus chain is a ring through every widget of the window.
    for (qsizetype left = findChildren<QWidget*>().size() + 1; left > 0; --left) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from) break;
        if (w != this && isAncestorOf(w) && IsTabStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    // Nothing else to reach: the focus stays, and the key goes nowhere else.
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* radio = qobject_cast<QRadioButton*>(watched);
    if (!radio) return QWidget::eventFilter(watched, e);
    // With any modifier too: the button's own handling of the arrows would
    // select first and focus after, leaving the focus on the radio button.
    switch (static_cast<QKeyEvent*>(e)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        SelectNeighbour(radio, true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        SelectNeighbour(radio, false);
        return true;
    default:
        return QWidget::eventFilter(watched, e);
    }
}

void TForm1::SelectNeighbour(QRadioButton* from, bool forward) {
    // The group's buttons in creation order, which is also top to bottom;
    // past either end the move wraps round.
    const QList<QRadioButton*> group = from->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const qsizetype n = group.size();
    const qsizetype at = group.indexOf(from);
    for (qsizetype k = 1; k < n; ++k) {
        QRadioButton* to = group[(at + (forward ? k : n - k)) % n];
        if (!to->isVisibleTo(this) || !to->isEnabled()) continue;
        // Focus first, then the selection: the handler that runs as the
        // button becomes the selected one has the last word on the focus
        // (START after a preset, "Löschen" after the velocity chart).
        to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        to->setChecked(true);
        return;
    }
}

void TForm1::ShowReadout(QLineEdit* field, const QString& text) {
    field->setText(text);
    // A text longer than its field shows its beginning, as a read-only
    // field should; ReadoutFit marks where it is cut.
    field->setCursorPosition(0);
}

}  // namespace raumsonde
