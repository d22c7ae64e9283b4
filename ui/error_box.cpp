#include "error_box.h"

#include <QMessageBox>

namespace raumsonde {

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    // QMessageBox guesses rich text from anything that looks like a tag.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace raumsonde
