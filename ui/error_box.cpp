#include "error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "controls.h"

namespace raumsonde {

void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& title, const QString& text) {
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                    QMessageBox::Ok, parent);
    // QMessageBox guesses rich text from anything that looks like a tag.
    box.setTextFormat(Qt::PlainText);
    // The same ring as in the window: the box is a window of its own, which
    // the window's ring does not reach.
    auto* ring = new FocusRing(&box);
    ring->setObjectName(QStringLiteral("FocusRing"));
    const QMetaObject::Connection follower =
        QObject::connect(qApp, &QApplication::focusChanged, &box, [&box, ring](QWidget*, QWidget* now) {
            ring->Follow(now && box.isAncestorOf(now) ? now : nullptr);
        });
    box.exec();
    // Before the box and its buttons go, with the ring inside one of them.
    QObject::disconnect(follower);
}

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text) {
    ShowMessageBox(parent, MessageKind::Error, title, text);
}

}  // namespace raumsonde
